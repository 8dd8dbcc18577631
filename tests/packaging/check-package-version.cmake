# The package version for each kind of build, by the function the package
# takes it from:
#   cmake -DSOURCE=DIR -DVERSION=V -DDEFAULT_GATEWAY=URL -DDEFAULT_SIGNUP=URL -P THIS
cmake_minimum_required(VERSION 3.25)
include(${SOURCE}/packaging/PackageVersion.cmake)
set(HTTPSMS_DEFAULT_GATEWAY_URL "${DEFAULT_GATEWAY}")
set(HTTPSMS_DEFAULT_SIGNUP_URL "${DEFAULT_SIGNUP}")

set(pem "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n")
set(other_pem "-----BEGIN CERTIFICATE-----\nMIIC\n-----END CERTIFICATE-----\n")
# name;gateway;sign-up page;certificates
set(rows
    "defaults|${DEFAULT_GATEWAY}|${DEFAULT_SIGNUP}|"
    "another gateway|http://gateway.example:8000/send|${DEFAULT_SIGNUP}|"
    "an https gateway|https://sms.korvane.example/api/send|${DEFAULT_SIGNUP}|"
    "another sign-up page|${DEFAULT_GATEWAY}|http://shop.example/|"
    "built-in certificates|${DEFAULT_GATEWAY}|${DEFAULT_SIGNUP}|${pem}"
    "other built-in certificates|${DEFAULT_GATEWAY}|${DEFAULT_SIGNUP}|${other_pem}"
    # The parts' borders count: the same letters split otherwise.
    "a gateway that ends where the page begins|${DEFAULT_GATEWAY}x|${DEFAULT_SIGNUP}|"
    "a page that begins where the gateway ended|${DEFAULT_GATEWAY}|x${DEFAULT_SIGNUP}|")
set(seen "")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" parts "${row}")
  list(GET parts 0 name)
  list(GET parts 1 gateway)
  list(GET parts 2 signup)
  list(LENGTH parts count)
  set(certificates "")
  if(count GREATER 3)
    list(GET parts 3 certificates)
  endif()
  httpsms_package_version(first ${VERSION} "${gateway}" "${signup}" "${certificates}")
  httpsms_package_version(again ${VERSION} "${gateway}" "${signup}" "${certificates}")
  if(NOT first STREQUAL again)
    message(SEND_ERROR "${name}: ${first}, then ${again}")
  endif()
  if(name STREQUAL "defaults")
    if(NOT first STREQUAL VERSION)
      message(SEND_ERROR "${name}: ${first}, not ${VERSION}")
    endif()
  else()
    if(NOT first MATCHES "^${VERSION}\\+[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]$")
      message(SEND_ERROR "${name}: ${first} is not ${VERSION}+ and eight hex digits")
    endif()
    execute_process(COMMAND dpkg --compare-versions "${first}" gt "${VERSION}"
                    RESULT_VARIABLE newer)
    if(NOT newer EQUAL 0)
      message(SEND_ERROR "${name}: apt does not take ${first} as newer than ${VERSION}")
    endif()
  endif()
  if("${first}" IN_LIST seen)
    message(SEND_ERROR "${name}: ${first} is the version of an earlier row too")
  endif()
  list(APPEND seen "${first}")
endforeach()
