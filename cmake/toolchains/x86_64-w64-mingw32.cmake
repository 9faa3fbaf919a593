# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix: the posix
# thread model, so std::thread and std::mutex work). The programs are linked statically
# (libstdc++, libgcc, winpthreads), so a .exe imports only DLLs that every Windows has; the
# `windows_imports` test holds them to that list. On the Linux host the programs run under
# wine, through cmake/toolchains/wine-run.sh, in a wine prefix of the build tree's own.
#
#   cmake --preset windows        (or: cmake -B build-windows --toolchain THIS_FILE)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RATIOWISE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RATIOWISE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RATIOWISE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${RATIOWISE_MINGW}-windres)
set(CMAKE_OBJDUMP ${RATIOWISE_MINGW}-objdump CACHE FILEPATH "objdump for PE files")

# Headers and libraries come from the mingw-w64 tree only; the build's tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${RATIOWISE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static takes libstdc++, libgcc and winpthreads as archives, so no DLL of the compiler's
# travels with the programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# try_run, CTest and the tests' scripts run the programs through wine: WINEPREFIX inside the
# build tree (made on first use), WINEDEBUG=-all.
set(RATIOWISE_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${RATIOWISE_WINEPREFIX})
