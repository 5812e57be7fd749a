# The web build: Debian's emscripten, its own CMake platform file, into build-web/.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
