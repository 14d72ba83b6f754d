# The browser build's libraries and page. scripts/web builds SDL2, SDL2_mixer, Bullet and SQLite
# for WebAssembly into one folder (NIGHTFALL_WEB_PREFIX) and copies the header-only libraries
# (nlohmann/json, GLM, stb, tinygltf) into its include folder. Each library gets the target name
# the native build uses, so the rest of the build is the same for both.

set(NIGHTFALL_WEB_PREFIX "" CACHE PATH "Folder of the libraries built for WebAssembly (scripts/web)")
if(NOT NIGHTFALL_WEB_PREFIX OR NOT EXISTS "${NIGHTFALL_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "The browser build needs the libraries that scripts/web builds: "
                      "NIGHTFALL_WEB_PREFIX (\"${NIGHTFALL_WEB_PREFIX}\") has no lib/libSDL2.a")
endif()
set(web_include "${NIGHTFALL_WEB_PREFIX}/include")
set(web_lib "${NIGHTFALL_WEB_PREFIX}/lib")

function(nightfall_web_library target)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()

nightfall_web_library(nlohmann_json::nlohmann_json "${web_include}")
nightfall_web_library(glm::glm "${web_include}")
nightfall_web_library(PkgConfig::BULLET "${web_include}/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE
  "${web_lib}/libBulletDynamics.a" "${web_lib}/libBulletCollision.a" "${web_lib}/libLinearMath.a")
nightfall_web_library(SQLite::SQLite3 "${web_include}")
target_link_libraries(SQLite::SQLite3 INTERFACE "${web_lib}/libsqlite3.a")
nightfall_web_library(SDL2::SDL2 "${web_include}/SDL2")
target_link_libraries(SDL2::SDL2 INTERFACE "${web_lib}/libSDL2.a")
nightfall_web_library(SDL2_mixer::SDL2_mixer "${web_include}/SDL2")
target_link_libraries(SDL2_mixer::SDL2_mixer INTERFACE "${web_lib}/libSDL2_mixer.a" SDL2::SDL2)
# WebGL 2 is OpenGL ES 3.0; emscripten brings its headers and its bindings.
nightfall_web_library(PkgConfig::GLES "")
target_link_options(PkgConfig::GLES INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
set(STB_INCLUDE_DIR "${web_include}/stb")
set(TINYGLTF_INCLUDE_DIR "${web_include}")
find_file(DEJAVU_SANS DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu REQUIRED NO_CMAKE_FIND_ROOT_PATH)

# The page's file system: the game data and the typeface are packed beside the program.
set(NIGHTFALL_ASSETS_PATH "/assets")
set(NIGHTFALL_FONT_PATH "/fonts/DejaVuSans.ttf")

# Bad data throws DataError, which the loaders catch and report: the browser build keeps C++
# exceptions on (emscripten leaves them off unless told).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Its standard library has coroutines only as <experimental/coroutine> (platform/routine picks
# it), which its compiler calls deprecated.
add_compile_options(-Wno-deprecated-experimental-coroutine)

set(NIGHTFALL_WEB_DIR "${CMAKE_SOURCE_DIR}/src/platform/web")

# Makes `target` the page's program: the static site lands in <build>/site (index.html, the
# program's .js and .wasm, and the packed data in a .data file).
function(nightfall_web_page target)
  set(site "${CMAKE_BINARY_DIR}/site")
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${site}"
    LINK_DEPENDS "${NIGHTFALL_WEB_DIR}/page.js;${assets}")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=134217728
    -sTOTAL_STACK=1048576
    -sEXPORTED_FUNCTIONS=_main,_nightfall_console
    -sEXPORTED_RUNTIME_METHODS=ccall,cwrap
    # SDL's sound resumes the page's audio through helpers of emscripten's (named in a file:
    # their names start with a dollar sign, which no build tool passes on unharmed).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-functions.json"
    -sINVOKE_RUN=1
    -lidbfs.js
    "SHELL:--pre-js ${NIGHTFALL_WEB_DIR}/page.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${DEJAVU_SANS}@/fonts/DejaVuSans.ttf")
  file(WRITE "${CMAKE_BINARY_DIR}/web-library-functions.json"
       "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  configure_file("${NIGHTFALL_WEB_DIR}/index.html" "${site}/index.html" COPYONLY)
endfunction()
