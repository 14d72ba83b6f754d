// The glTF reader's implementation, compiled once for the whole program.

#define TINYGLTF_IMPLEMENTATION
#include "platform/model/internal/Gltf.h"
