# Shared part of the mingw-w64 toolchain files: set CMAKE_SYSTEM_PROCESSOR and
# ZAFIMU_MINGW_PREFIX, then include this. Tests in such a tree run under Wine. The win32 thread
# model keeps winpthread out: its imports (GetTickCount64, AddVectoredExceptionHandler, ...) do
# not exist on Windows 95/98/Me or NT 4.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${ZAFIMU_MINGW_PREFIX}-gcc-win32)
set(CMAKE_CXX_COMPILER ${ZAFIMU_MINGW_PREFIX}-g++-win32)
set(CMAKE_RC_COMPILER ${ZAFIMU_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZAFIMU_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Nothing but system DLLs at run time: the C and C++ runtimes go into the executable.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
