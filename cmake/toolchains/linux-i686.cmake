# Building for 32-bit x86 Linux on an x86-64 host with Debian's multilib compilers. The
# programs are linked statically and run under qemu-i386, since the host runs no 32-bit
# code. KOLVANE_X86_FPMATH picks the floating-point unit: sse (SSE2, as the Windows
# program) or 387 (the x87 FPU, to show that the engine relies on no excess precision).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)

set(KOLVANE_X86_FPMATH sse CACHE STRING "Floating-point unit of the 32-bit build: sse or 387")
if(KOLVANE_X86_FPMATH STREQUAL "387")
  set(kolvane_fpmath_flags "-mfpmath=387 -mno-sse")
else()
  set(kolvane_fpmath_flags "-msse2 -mfpmath=sse")
endif()
set(CMAKE_C_FLAGS_INIT "-m32 ${kolvane_fpmath_flags}")
set(CMAKE_CXX_FLAGS_INIT "-m32 ${kolvane_fpmath_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -static")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386)
