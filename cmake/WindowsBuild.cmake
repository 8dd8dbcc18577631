# What the cross build for Windows takes from this machine, and nothing more:
# header-only Asio and CLI11 through folders that hold only their own
# headers (the rest of /usr/include is Linux's), GoogleTest built from its
# sources, and Wine with a prefix of the build's own for running programs.

set(HTTPSMS_WINDOWS_INCLUDE_DIR ${PROJECT_BINARY_DIR}/windows-include)
file(MAKE_DIRECTORY ${HTTPSMS_WINDOWS_INCLUDE_DIR})
foreach(header asio.hpp asio CLI)
  if(NOT EXISTS /usr/include/${header})
    message(FATAL_ERROR "/usr/include/${header} is missing: run scripts/install-deps")
  endif()
  file(CREATE_LINK /usr/include/${header} ${HTTPSMS_WINDOWS_INCLUDE_DIR}/${header} SYMBOLIC)
endforeach()

add_library(httpsms_windows_headers INTERFACE)
target_include_directories(httpsms_windows_headers SYSTEM INTERFACE ${HTTPSMS_WINDOWS_INCLUDE_DIR})
add_library(CLI11::CLI11 ALIAS httpsms_windows_headers)

# Windows 10 and newer: what Asio and the platform calls are built for.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX
                        WIN32_LEAN_AND_MEAN)

if(HTTPSMS_BUILD_TESTS)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # GoogleTest's own sources are not held to our warnings; it names its
  # targets GTest::gtest and so on itself, as find_package(GTest) does.
  foreach(target gtest gtest_main gmock gmock_main)
    target_compile_options(${target} PRIVATE -w)
  endforeach()
endif()

# Every test program runs under Wine in a prefix made on first use inside
# the build folder, so no test touches the user's own ~/.wine.
set(HTTPSMS_WINEPREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
get_filename_component(wine_dir "${CMAKE_CROSSCOMPILING_EMULATOR}" DIRECTORY)
set(HTTPSMS_WINESERVER ${wine_dir}/wineserver)
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${HTTPSMS_WINEPREFIX} WINEDEBUG=-all
                                  ${CMAKE_CROSSCOMPILING_EMULATOR})

# MinGW's GCC 12 warns of an overlapping memcpy inside std::string::insert
# that cannot happen (GCC bug 105329); Linux's GCC 12 does not.
add_compile_options(-Wno-restrict)
