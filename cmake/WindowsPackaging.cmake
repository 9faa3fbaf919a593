# The Windows packages, made on the Linux host with every build of the Windows tree:
#   ratiowise-windows-x64.zip  both programs, README.txt and the licence where the project has
#                              one: portable, run from any folder;
#   ratiowise-windows-x64.msi  the same files in Program Files\Ratiowise with a Start menu
#                              entry, made by msitools' wixl from packaging/windows/ratiowise.wxs.in.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(RATIOWISE_WIXL wixl)

set(RATIOWISE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging/windows)
# The icon that the window program is built with (src/CMakeLists.txt).
set(RATIOWISE_ICO ${PROJECT_BINARY_DIR}/ratiowise.ico)

# README.txt with Windows line ends.
configure_file(${RATIOWISE_PACKAGING_DIR}/README.txt.in ${PROJECT_BINARY_DIR}/README.lf.txt @ONLY)
file(READ ${PROJECT_BINARY_DIR}/README.lf.txt readme)
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${PROJECT_BINARY_DIR}/README.txt "${readme}")
set(RATIOWISE_README_TXT ${PROJECT_BINARY_DIR}/README.txt)

set(zip_entries
    ratiowise.exe=$<TARGET_FILE:ratiowise>
    ratiowise-cli.exe=$<TARGET_FILE:ratiowise-cli>
    README.txt=${RATIOWISE_README_TXT})
set(zip_depends ratiowise ratiowise-cli ${RATIOWISE_README_TXT})
foreach(licence LICENSE LICENSE.txt LICENSE.md COPYING)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${licence})
        list(APPEND zip_entries ${licence}.txt=${PROJECT_SOURCE_DIR}/${licence})
        list(APPEND zip_depends ${PROJECT_SOURCE_DIR}/${licence})
        break()
    endif()
endforeach()

set(RATIOWISE_ZIP ${PROJECT_BINARY_DIR}/ratiowise-windows-x64.zip)
add_custom_command(
    OUTPUT ${RATIOWISE_ZIP}
    COMMAND ${Python3_EXECUTABLE} ${RATIOWISE_PACKAGING_DIR}/make_zip.py ${RATIOWISE_ZIP}
            ${zip_entries}
    DEPENDS ${zip_depends} ${RATIOWISE_PACKAGING_DIR}/make_zip.py
    COMMENT "Packing ratiowise-windows-x64.zip")
set(package_outputs ${RATIOWISE_ZIP})

if(RATIOWISE_WIXL)
    set(RATIOWISE_MSI ${PROJECT_BINARY_DIR}/ratiowise-windows-x64.msi)
    # The file paths are written in at build time, where the programs' paths are known, and
    # relative to the build tree, where wixl runs: it takes no absolute source paths.
    set(relative "$<PATH:RELATIVE_PATH,%s,${PROJECT_BINARY_DIR}>")
    string(REPLACE "%s" "$<TARGET_FILE:ratiowise>" RATIOWISE_EXE "${relative}")
    string(REPLACE "%s" "$<TARGET_FILE:ratiowise-cli>" RATIOWISE_CLI_EXE "${relative}")
    string(REPLACE "%s" "${RATIOWISE_README_TXT}" RATIOWISE_README_TXT "${relative}")
    string(REPLACE "%s" "${RATIOWISE_ICO}" RATIOWISE_ICO "${relative}")
    configure_file(${RATIOWISE_PACKAGING_DIR}/ratiowise.wxs.in
                   ${PROJECT_BINARY_DIR}/ratiowise.wxs.configured @ONLY)
    file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/ratiowise.wxs
         INPUT ${PROJECT_BINARY_DIR}/ratiowise.wxs.configured)
    add_custom_command(
        OUTPUT ${RATIOWISE_MSI}
        COMMAND ${RATIOWISE_WIXL} --arch x64 -o ${RATIOWISE_MSI} ratiowise.wxs
        DEPENDS ratiowise ratiowise-cli ${PROJECT_BINARY_DIR}/README.txt
                ${PROJECT_BINARY_DIR}/ratiowise.wxs
        WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
        COMMENT "Building ratiowise-windows-x64.msi with wixl")
    list(APPEND package_outputs ${RATIOWISE_MSI})
else()
    message(WARNING "wixl (Debian: wixl) not found: the Windows installer is not built")
endif()

add_custom_target(windows_packages ALL DEPENDS ${package_outputs})
