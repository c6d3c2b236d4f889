# The Debian package, vantorel_<version>_<arch>.deb, made by `cpack` (CPack's DEB
# generator) from what `cmake --install` installs, under /usr. Its runtime dependencies
# are the shared libraries the commands link, found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vantorel developers")
set(CPACK_PACKAGE_CONTACT "The Vantorel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulator of altruism co-evolving with group institutions")
set(CPACK_PACKAGE_DESCRIPTION "Vantorel simulates how an altruistic behaviour co-evolves with two group-level
institutions, segmentation and taxation, in a population divided into groups.
It has a desktop app (vantorel) with a control panel, a live chart and sweeps
summed up and drawn in the app, and a headless runner (vantorel-cli) with CSV
output, sweeps over parameter grids on all cores, shards for clusters, summaries
and pictures for papers.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The installed commands carry no debugging symbols (the build tree's keep theirs).
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Shards of a sweep run side by side under GNU parallel (docs/clusters.md).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS parallel)
include(CPack)
