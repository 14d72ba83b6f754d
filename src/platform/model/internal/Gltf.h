#pragma once
// The glTF reader, as every file of the engine that uses it must see it: its options shape its
// classes. It reads from memory only (the resource store reads the files) and decodes no
// pictures itself: Model hands the PNG bytes to the engine's own picture reader.

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS

// Its writer names file streams even when it is told to use no files.
#include <fstream>

#include <tiny_gltf.h>
