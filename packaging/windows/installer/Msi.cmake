# The MSI, from httpsms.wxs: wixl (msitools) builds it, through
# wixl-codepage for its Chinese strings and what wixl cannot express.
find_program(HTTPSMS_WIXL wixl REQUIRED)
find_program(HTTPSMS_MSIBUILD msibuild REQUIRED)
find_program(HTTPSMS_MSIINFO msiinfo REQUIRED)
find_program(HTTPSMS_MSI_PYTHON3 python3 REQUIRED)

# Every version and build has a ProductCode of its own, the same each time
# it is built: a name-based UUID of the version (with its "+hex").
set(HTTPSMS_MSI_PRODUCT_NAMESPACE c304bf65-d01f-444b-9cd6-fde97c6604c8)

# programs-running.exe, the MSI's check for a running program.
function(httpsms_programs_running output version)
  string(REGEX MATCH "^[0-9]+\\.[0-9]+\\.[0-9]+" numeric "${version}")
  add_custom_command(OUTPUT ${output}
    COMMAND ${HTTPSMS_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${version}
            -DNUMERIC_VERSION=${numeric} -DINCLUDE=${CMAKE_CURRENT_SOURCE_DIR}
            -DPROGRAMS_RUNNING_OUTPUT=${output}
            ${CMAKE_CURRENT_SOURCE_DIR}/programs-running.nsi
    COMMAND ${HTTPSMS_SIGN_COMMAND} ${output}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/programs-running.nsi
            ${CMAKE_CURRENT_SOURCE_DIR}/ProgramsRunning.nsh ${HTTPSMS_SIGN_SETTINGS}
    VERBATIM)
endfunction()

# httpsms_msi(OUTPUT VERSION STAGE): the MSI of the files in STAGE (and the
# per-user step httpsms_installer made beside it), calling itself VERSION.
function(httpsms_msi output version stage)
  string(REGEX MATCH "^[0-9]+\\.[0-9]+\\.[0-9]+" numeric "${version}")
  string(REPLACE "." "," commas "${numeric}")
  string(UUID product_code NAMESPACE ${HTTPSMS_MSI_PRODUCT_NAMESPACE} NAME "${version}" TYPE SHA1)
  # Windows Installer's version is numbers only: a build for other
  # built-in settings says its "+hex" in its name.
  set(name "HTTP 手機簡訊")
  if(NOT version STREQUAL numeric)
    string(REPLACE "${numeric}" "" suffix "${version}")
    set(name "${name} (${suffix})")
  endif()
  set(programs_running ${stage}-programs-running.exe)
  httpsms_programs_running(${programs_running} ${version})
  # wixl takes no absolute path of a file: all are from the build folder.
  set(files)
  foreach(file Icon=${HTTPSMS_WINDOWS_ICON} Stage=${stage} UserFolderExe=${stage}-user-folder.exe
               ProgramsRunningExe=${programs_running})
    string(REGEX REPLACE "^([A-Za-z]+)=(.*)$" "\\1" variable "${file}")
    string(REGEX REPLACE "^([A-Za-z]+)=(.*)$" "\\2" path "${file}")
    file(RELATIVE_PATH path ${PROJECT_BINARY_DIR} ${path})
    list(APPEND files "${variable}=${path}")
  endforeach()
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/httpsms.wxs)
  set(queries ${CMAKE_CURRENT_SOURCE_DIR}/httpsms-msi.sql)
  add_custom_command(OUTPUT ${output}
    COMMAND ${HTTPSMS_MSI_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/wixl-codepage ${output} 950 ${queries}
            ProductCode=${product_code} "ProductName=${name}" "MenuName=HTTP 手機簡訊"
            Version=${version} NumericVersion=${numeric} CommaVersion=${commas}
            "Settings=Built-in gateway: ${HTTPSMS_GATEWAY_URL}; sign-up page: ${HTTPSMS_SIGNUP_URL}"
            "NewerInstalled=已安裝較新版本的 ${name}；若要換成這一版，請先解除安裝它。 A newer version of httpsms is installed: uninstall it first to install this one."
            HomePage=${PROJECT_HOMEPAGE_URL} ${files}
            -- -a x64 ${source}
    COMMAND ${HTTPSMS_SIGN_COMMAND} ${output}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    DEPENDS ${source} ${queries} ${CMAKE_CURRENT_SOURCE_DIR}/wixl-codepage ${stage}/httpsms.exe
            ${stage}-user-folder.exe ${programs_running} ${HTTPSMS_WINDOWS_ICON}
            ${HTTPSMS_SIGN_SETTINGS}
    VERBATIM)
endfunction()
