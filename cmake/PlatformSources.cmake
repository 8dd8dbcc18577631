# Platform code lies in X_SUFFIX.cpp files beside each other, one for each
# platform, named after the platform or after the library it wraps there
# (CodePage_icu.cpp beside CodePage_windows.cpp). This leaves in the list
# named by `variable` only the files of the platform being built for.
set(HTTPSMS_WINDOWS_SUFFIXES windows schannel)
set(HTTPSMS_POSIX_SUFFIXES posix icu openssl)

function(httpsms_platform_sources variable)
  if(WIN32)
    set(others ${HTTPSMS_POSIX_SUFFIXES})
  else()
    set(others ${HTTPSMS_WINDOWS_SUFFIXES})
  endif()
  list(JOIN others "|" others)
  set(sources ${${variable}})
  list(FILTER sources EXCLUDE REGEX "_(${others})\\.cpp$")
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()
