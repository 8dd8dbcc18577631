# Every header compiles on its own: one generated translation unit that
# includes nothing but it, for each header of the given folders, built with
# the usage requirements of the libraries its folder's code links. A header
# that leans on what its includers happened to include before it fails here,
# not in the next file that includes it first.
function(httpsms_check_headers name)
  cmake_parse_arguments(PARSE_ARGV 1 check "" "" "FOLDERS;LINK")
  set(sources)
  foreach(folder IN LISTS check_FOLDERS)
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
         ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    foreach(header IN LISTS headers)
      # Windows's own headers are compiled by the Windows build only.
      file(STRINGS ${PROJECT_SOURCE_DIR}/${header} windows_only REGEX "^#include <windows\\.h>")
      if(windows_only AND NOT WIN32)
        continue()
      endif()
      set(source ${PROJECT_BINARY_DIR}/header-check/${header}.cpp)
      file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n" @ONLY)
      list(APPEND sources ${source})
    endforeach()
  endforeach()
  add_library(header-check-${name} OBJECT ${sources})
  target_include_directories(header-check-${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(header-check-${name} PRIVATE ${check_LINK})
endfunction()
