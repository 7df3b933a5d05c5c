# zv_add_test(<name> SOURCES ... [LIBS ...] LABEL <subsystem> [APP none|core|gui|widgets] [TSAN] [BUS])
#
# One GoogleTest executable; its tests are discovered when ctest runs (no test
# binary runs at build time). LABEL is the subsystem folder (settings, net, ...).
# APP picks the main(): a Qt application object of that kind is alive for the
# whole run (gui and widgets use the offscreen platform). TSAN adds the label
# "tsan": the thread-sanitizer run builds and runs only those tests. BUS marks
# tests that own suite windows on the shared session bus: they never run at the
# same time as each other.
function(zv_add_test name)
    cmake_parse_arguments(T "TSAN;BUS" "LABEL;APP" "SOURCES;LIBS" ${ARGN})
    if(NOT T_APP)
        set(T_APP core)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE zv_testsupport_${T_APP} ${T_LIBS} GTest::gtest GTest::gmock)
    set(labels ${T_LABEL})
    if(T_TSAN)
        list(APPEND labels tsan)
        set_property(GLOBAL APPEND PROPERTY ZV_TSAN_TESTS ${name})
    endif()
    set(props TIMEOUT 300)
    if(T_BUS)
        list(APPEND props RESOURCE_LOCK suitebus)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${props})
    # Labels are set after discovery by a file of our own: a list value (the
    # subsystem and "tsan") does not survive gtest_discover_tests' PROPERTIES.
    set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${label_file}
        "if(DEFINED ${name}_TESTS)\n"
        "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
endfunction()

# Adds the target tsan_tests that builds every test executable marked TSAN.
function(zv_finish_tests)
    get_property(tsan GLOBAL PROPERTY ZV_TSAN_TESTS)
    add_custom_target(tsan_tests)
    if(tsan)
        add_dependencies(tsan_tests ${tsan})
    endif()
endfunction()
