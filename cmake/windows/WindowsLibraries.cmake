# liblzma and libarchive for Windows, built once into the build tree from
# Debian's source packages: Debian ships them only for Linux.
include(ExternalProject)

set(LORVANE_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows)
set(LORVANE_WINDOWS_PREFIX ${LORVANE_WINDOWS_DIR}/prefix)
set(LORVANE_WINDOWS_TOOLCHAIN ${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
set(fetch_source sh ${CMAKE_CURRENT_LIST_DIR}/debian-source.sh)
set(apt_state ${LORVANE_WINDOWS_DIR}/apt)

ExternalProject_Add(windows_liblzma
  PREFIX ${LORVANE_WINDOWS_DIR}/xz
  DOWNLOAD_COMMAND ${fetch_source} xz-utils <SOURCE_DIR> ${apt_state}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${LORVANE_WINDOWS_TOOLCHAIN}
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target liblzma
  INSTALL_COMMAND
    ${CMAKE_COMMAND} -E copy <BINARY_DIR>/liblzma.a ${LORVANE_WINDOWS_PREFIX}/lib/liblzma.a
    COMMAND ${CMAKE_COMMAND} -E copy_directory <SOURCE_DIR>/src/liblzma/api
            ${LORVANE_WINDOWS_PREFIX}/include
  BUILD_BYPRODUCTS ${LORVANE_WINDOWS_PREFIX}/lib/liblzma.a)

# 7-Zip volumes need only LZMA, LZMA2 and the BCJ filters. With zlib found,
# libarchive 3.6.2's configure crashes CMake in its ZLIB_WINAPI probe.
set(libarchive_off ZLIB BZip2 LZ4 ZSTD LIBB2 OPENSSL MBEDTLS NETTLE LIBXML2 EXPAT
  PCREPOSIX LIBGCC ICONV ACL XATTR TAR CPIO CAT TEST INSTALL)
list(TRANSFORM libarchive_off PREPEND -DENABLE_)
list(TRANSFORM libarchive_off APPEND =OFF)

ExternalProject_Add(windows_libarchive
  DEPENDS windows_liblzma
  PREFIX ${LORVANE_WINDOWS_DIR}/libarchive
  DOWNLOAD_COMMAND ${fetch_source} libarchive <SOURCE_DIR> ${apt_state}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${LORVANE_WINDOWS_TOOLCHAIN}
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
    ${libarchive_off}
    -DLIBLZMA_INCLUDE_DIR=${LORVANE_WINDOWS_PREFIX}/include
    -DLIBLZMA_LIBRARY=${LORVANE_WINDOWS_PREFIX}/lib/liblzma.a
    -DLZMA_API_STATIC=ON
    -DPOSIX_REGEX_LIB=NONE
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target archive_static
  INSTALL_COMMAND
    ${CMAKE_COMMAND} -E copy <BINARY_DIR>/libarchive/libarchive_static.a
            ${LORVANE_WINDOWS_PREFIX}/lib/libarchive.a
    COMMAND ${CMAKE_COMMAND} -E copy <SOURCE_DIR>/libarchive/archive.h
            <SOURCE_DIR>/libarchive/archive_entry.h ${LORVANE_WINDOWS_PREFIX}/include
  BUILD_BYPRODUCTS ${LORVANE_WINDOWS_PREFIX}/lib/libarchive.a)
