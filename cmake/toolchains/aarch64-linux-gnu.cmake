# Cross build for 64-bit ARM Linux with Debian's cross compiler (g++-aarch64-linux-gnu) and the
# arm64 libraries of Debian's multiarch (libgtest-dev:arm64, libpng-dev:arm64, zlib1g-dev:arm64,
# after `dpkg --add-architecture arm64`), which install into /usr/lib/aarch64-linux-gnu and
# /usr/include. The programs run on an x86-64 host under qemu-aarch64 (Debian's qemu-user).
#
#   cmake --preset aarch64        (or: cmake -B build-aarch64 --toolchain THIS_FILE)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Headers and libraries come from the cross compiler's own tree and from the arm64 packages
# under /usr (found through lib/aarch64-linux-gnu, so never the host's x86-64 libraries); the
# build's tools come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs are linked statically: qemu-aarch64 then runs each one by itself, with no
# dynamic loader, library path or binfmt registration to set up, and the binaries do not
# mix the cross compiler's C++ runtime with the one of the arm64 packages. GoogleTest comes
# as static archives only; FindPNG and FindZLIB take the archives named here as they are. The
# linker's warning that getaddrinfo in a static program needs glibc's shared libraries at run
# time comes from GoogleTest's streaming of results to a socket, which the tests do not use.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(PNG_LIBRARY /usr/lib/aarch64-linux-gnu/libpng.a CACHE FILEPATH "libpng for arm64, static")
set(ZLIB_LIBRARY /usr/lib/aarch64-linux-gnu/libz.a CACHE FILEPATH "zlib for arm64, static")

# try_run, gtest_discover_tests and CTest run the arm64 programs through the emulator. -L
# names the root where it looks for the arm64 loader and libraries of any program that is
# linked dynamically after all.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
