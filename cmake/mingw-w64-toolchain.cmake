# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix thread model, for std::thread and
# std::mutex). Used for the Qt kit (scripts/setup-windows-kit.sh) and for the programs
# (scripts/build-windows.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VK6_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VK6_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VK6_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VK6_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${VK6_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${VK6_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VK6_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
