# The Debian package made by `cpack -G DEB`: the installed files under /usr with the copyright and changelog a
# distribution asks for, stripped as Debian strips, runtime dependencies from dpkg-shlibdeps.
set(VARNEL_MAINTAINER "The Varnel developers <varnel@varnel.invalid>" CACHE STRING "Maintainer of the Debian package")
set(VarnelDocDir ${CMAKE_INSTALL_DATADIR}/doc/varnel)

# The machine-readable copyright file, its licence text taken from LICENSE: each line indented, blank lines as ".".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE VarnelLicense)
string(FIND "${VarnelLicense}" "Permission" VarnelGrantAt)
string(SUBSTRING "${VarnelLicense}" ${VarnelGrantAt} -1 VarnelLicense)
string(STRIP "${VarnelLicense}" VarnelLicense)
string(REPLACE "\n\n" "\n.\n" VarnelLicense "${VarnelLicense}")
string(REPLACE "\n" "\n " VARNEL_LICENSE_TEXT " ${VarnelLicense}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
configure_file(${PROJECT_SOURCE_DIR}/data/copyright.in copyright @ONLY)

# The changelog's newest entry is this release: its version, maintainer and date (as RFC 5322 wants it).
execute_process(COMMAND env LC_ALL=C date -u -R -d "${VARNEL_RELEASE_DATE}" OUTPUT_VARIABLE VARNEL_CHANGELOG_DATE
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PROJECT_SOURCE_DIR}/data/changelog.in changelog @ONLY)
add_custom_command(OUTPUT changelog.gz COMMAND sh -c "gzip -9n -c changelog > changelog.gz"
                   DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog VERBATIM)
add_custom_target(varnel_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${VarnelDocDir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnel)
set(CPACK_PACKAGE_VENDOR "The Varnel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sine test-tone generator for audio work")
# Lines of at most 80 characters, as Debian's control files want them.
set(CPACK_PACKAGE_DESCRIPTION "Varnel plays a clean sine test tone through ALSA for people who tune, measure\n\
and repair audio gear. Frequency, level per channel and phase change while the\n\
tone plays, without clicks. Its command line lists the devices, plays the tone\n\
and renders it to WAV files without a display.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VARNEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VARNEL_HOMEPAGE}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends from the libraries the program and its modules link (Qt 6 widgets, ALSA, libpulse, libpipewire, the C++
# runtime).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ALSA reaches PulseAudio and PipeWire through these plugins.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2-plugins")
# Stripped as Debian's dh_strip strips: the symbols, and the compiler's .comment and .note that CPack's strip keeps;
# the modules as shared objects, keeping the symbols the program looks up in them.
set(VarnelStrip ${CMAKE_CURRENT_BINARY_DIR}/StripAsDebian.cmake)
file(CONFIGURE OUTPUT ${VarnelStrip} @ONLY CONTENT [[
# Run by CPack in its staging folder before it packs: strips the program and its modules as Debian's dh_strip does.
file(GLOB_RECURSE Programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
file(GLOB_RECURSE Modules "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.so")
foreach(Program IN LISTS Programs)
    execute_process(COMMAND "@CMAKE_STRIP@" --remove-section=.comment --remove-section=.note "${Program}"
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
foreach(Module IN LISTS Modules)
    execute_process(COMMAND "@CMAKE_STRIP@" --strip-unneeded --remove-section=.comment --remove-section=.note
                            "${Module}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
]])
set(CPACK_PRE_BUILD_SCRIPTS ${VarnelStrip})
include(CPack)
