# Building for the browser with Debian's emscripten (emcc 3.1.6), on top of the toolchain
# file it ships. Its JavaScript tools need the Node.js modules Debian keeps in
# /usr/share/nodejs, so every link runs with NODE_PATH pointing there; the prebuilt system
# libraries live in the package's frozen cache, so EM_CACHE is left alone.
# Test programs that are not pages run under Node.js, which must read their WebAssembly
# from the file system, not fetch it. (Set before the shipped file, which would otherwise
# choose plain node.)
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch CACHE STRING "How programs for the browser run here")
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)


# WebAssembly's vector instructions and bulk memory operations (every current browser has
# them): the pixel loops of the software raster are vectorised, and fills and copies of
# whole frames become single instructions.
set(CMAKE_C_FLAGS_INIT "-msimd128 -mbulk-memory")
set(CMAKE_CXX_FLAGS_INIT "-msimd128 -mbulk-memory")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-msimd128 -mbulk-memory")
