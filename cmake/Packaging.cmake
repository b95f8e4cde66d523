# The Debian package made by `cpack -G DEB`: the installed files under /usr, runtime dependencies from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnel)
set(CPACK_PACKAGE_VENDOR "The Varnel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sine test-tone generator for audio work")
set(CPACK_PACKAGE_DESCRIPTION
    "Varnel plays a clean sine test tone through ALSA for people who tune, measure and repair audio gear.\n\
Frequency, level per channel and phase change while the tone plays, without clicks.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(VARNEL_MAINTAINER "The Varnel developers <varnel@varnel.invalid>" CACHE STRING "Maintainer of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VARNEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VARNEL_HOMEPAGE}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends from the libraries the program links (Qt 6 widgets, ALSA, the C++ runtime).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ALSA reaches PulseAudio and PipeWire through these plugins.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2-plugins")
include(CPack)
