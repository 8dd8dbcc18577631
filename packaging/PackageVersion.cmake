# The version of the Debian package. A build whose built-in settings (the
# gateway and sign-up addresses, the built-in certificates) differ from the
# defaults is another program under the same name: it gets a version of its
# own, the project's version with "+" and eight hex digits of those
# settings, so apt installs it in place of a package built for other
# settings instead of calling that one "already the newest version". The
# same settings always give the same digits.
function(httpsms_package_version output version gateway signup trusted_pem)
  if(gateway STREQUAL HTTPSMS_DEFAULT_GATEWAY_URL AND signup STREQUAL HTTPSMS_DEFAULT_SIGNUP_URL
     AND trusted_pem STREQUAL "")
    set(${output} "${version}" PARENT_SCOPE)
    return()
  endif()
  # Each part with its length, so that no two different sets of settings
  # run together into the same text.
  string(LENGTH "${gateway}" gateway_length)
  string(LENGTH "${signup}" signup_length)
  string(LENGTH "${trusted_pem}" pem_length)
  string(SHA256 digest
         "${gateway_length}:${gateway}\n${signup_length}:${signup}\n${pem_length}:${trusted_pem}")
  string(SUBSTRING "${digest}" 0 8 digits)
  set(${output} "${version}+${digits}" PARENT_SCOPE)
endfunction()
