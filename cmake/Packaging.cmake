# The Debian package, built with `cpack -G DEB` in a build directory. The
# shared libraries the programs link give most of Depends through
# dpkg-shlibdeps; the Russian and English recognition data are read at run
# time, so they are named here.
set(CPACK_PACKAGE_NAME sumtrail)
set(CPACK_PACKAGE_VENDOR "sumtrail developers")
set(CPACK_PACKAGE_CONTACT "sumtrail developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turns the text of a shop receipt into a CSV table of goods")
set(CPACK_PACKAGE_DESCRIPTION
    "Pick a store, paste the receipt text or choose a photo of the receipt, and export its goods as a CSV table. sumtrail-parse does the same on the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tesseract-ocr-rus, tesseract-ocr-eng")
# The toolkit's own texts in Russian (file choosers, standard buttons).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qttranslations5-l10n")

include(CPack)
