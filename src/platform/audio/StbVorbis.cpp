// The Ogg Vorbis reader of the stb headers, compiled once for the whole program. Its macros
// (short names such as C and L) stay inside this file.

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>
