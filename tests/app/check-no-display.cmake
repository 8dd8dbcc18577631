# The window started with no display: whichever platform Qt picks (the
# default, or xcb asked for by name), it says that it needs a display and
# ends with status 1, never abort()'s 134.
#   cmake -DPROGRAM=.../httpsms -P check-no-display.cmake
set(failures 0)
foreach(platform default xcb)
  set(environment --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM)
  if(NOT platform STREQUAL default)
    list(APPEND environment QT_QPA_PLATFORM=${platform})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${PROGRAM}
                  RESULT_VARIABLE status
                  ERROR_VARIABLE shown
                  TIMEOUT 60)
  if(NOT status STREQUAL "1")
    message(SEND_ERROR "${platform}: status '${status}', not 1")
  endif()
  if(NOT shown MATCHES "httpsms: the window needs a display")
    message(SEND_ERROR "${platform}: it did not say it needs a display:\n${shown}")
  endif()
endforeach()
