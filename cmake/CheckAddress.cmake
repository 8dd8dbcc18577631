# An address built into the program that the exchange would refuse (another
# scheme, no host, a blank) stops the configure with the exchange's own
# reason, rather than making a build whose every post fails. The check is
# the exchange's address parser itself, compiled and run once for each new
# value.
function(httpsms_check_address variable)
  set(address "${${variable}}")
  set(checked HTTPSMS_ADDRESS_CHECKED_${variable})
  if(DEFINED CACHE{${checked}} AND "$CACHE{${checked}}" STREQUAL "${address}")
    return()
  endif()
  if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(STATUS "${variable}: not checked, the checker cannot run on this machine")
    return()
  endif()
  set(address_file ${CMAKE_BINARY_DIR}/CMakeFiles/httpsms-address-${variable}.txt)
  file(WRITE ${address_file} "${address}")
  set(sources cmake/CheckAddress.cpp sending/http/Url.cpp sending/AsciiCase.cpp sending/Bytes.cpp
              sending/Failure.cpp)
  list(TRANSFORM sources PREPEND ${PROJECT_SOURCE_DIR}/)
  try_run(run_result compile_result
    SOURCES ${sources}
    NO_CACHE
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}"
    CXX_STANDARD 20
    CXX_STANDARD_REQUIRED ON
    COMPILE_OUTPUT_VARIABLE compile_output
    RUN_OUTPUT_STDOUT_VARIABLE reason
    ARGS ${address_file})
  if(NOT compile_result)
    message(FATAL_ERROR "${variable}: the address checker did not build:\n${compile_output}")
  endif()
  if(NOT run_result EQUAL 0)
    message(FATAL_ERROR "${variable}: ${reason}")
  endif()
  set(${checked} "${address}" CACHE INTERNAL "The last value of ${variable} found sound")
endfunction()
