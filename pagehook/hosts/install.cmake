# Runs at install time (install(SCRIPT)): writes the native messaging host
# manifests, which must name the installed host by its absolute path, and
# installs them where the browsers look. With the prefix /usr (the Debian
# package) Chromium's folder is /etc/chromium/native-messaging-hosts and
# Firefox's /usr/lib/mozilla/native-messaging-hosts; with another prefix both
# stay under it (<prefix>/etc/..., <prefix>/lib/mozilla/...).
# Expects ZV_PAGEHOOK_SOURCE_DIR, ZV_PAGEHOOK_BINARY_DIR, ZV_INSTALL_APPDIR,
# ZV_EXTENSION_GECKO_ID and ZV_EXTENSION_CHROMIUM_ID.
if(IS_ABSOLUTE "${ZV_INSTALL_APPDIR}")
    set(ZV_PAGEHOOK_HOST "${ZV_INSTALL_APPDIR}/zarvelo-pagehook")
else()
    set(ZV_PAGEHOOK_HOST "${CMAKE_INSTALL_PREFIX}/${ZV_INSTALL_APPDIR}/zarvelo-pagehook")
endif()
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(sysconf "/etc")
else()
    set(sysconf "${CMAKE_INSTALL_PREFIX}/etc")
endif()
foreach(browser firefox chromium)
    configure_file("${ZV_PAGEHOOK_SOURCE_DIR}/hosts/org.zarvelo.pagehook.${browser}.json.in"
                   "${ZV_PAGEHOOK_BINARY_DIR}/hosts/${browser}/org.zarvelo.pagehook.json" @ONLY)
endforeach()
file(INSTALL "${ZV_PAGEHOOK_BINARY_DIR}/hosts/firefox/org.zarvelo.pagehook.json"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/mozilla/native-messaging-hosts")
file(INSTALL "${ZV_PAGEHOOK_BINARY_DIR}/hosts/chromium/org.zarvelo.pagehook.json"
     DESTINATION "${sysconf}/chromium/native-messaging-hosts")
