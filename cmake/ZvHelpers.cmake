# zv_add_test(<name> SOURCES ... [LIBS ...] LABEL <subsystem>
#             [APP none|core|gui|widgets|xscreens] [TSAN] [BUS] [ONE_PROCESS]
#             [LOCK <resource>])
#
# One GoogleTest executable; its tests are discovered when ctest runs (no test
# binary runs at build time). LABEL is the subsystem folder (settings, net, ...).
# APP picks the main(): a Qt application object of that kind is alive for the
# whole run (gui and widgets use the offscreen platform; xscreens is a widgets
# application on a private X server with two monitors, main_xscreens.cpp).
# TSAN marks tests that exercise threads: the thread-sanitizer build (target
# tsan_tests) holds only those. BUS marks tests that own suite windows or send
# suite notices (which reach any suite window on the bus at the time): each of
# them runs on a session bus of its own (dbus-run-session), so they run beside
# each other and beside the others without meeting. ONE_PROCESS runs the whole
# program as one test, for programs whose tests share one costly fixture made
# once per process (a global test environment). LOCK names a resource that
# the program's tests use and that no two of them may use at once.
function(zv_add_test name)
    cmake_parse_arguments(T "TSAN;BUS;ONE_PROCESS" "LABEL;APP;LOCK" "SOURCES;LIBS" ${ARGN})
    if(NOT T_APP)
        set(T_APP core)
    endif()
    add_executable(${name} ${T_SOURCES})
    # Most tests declare no QObject class: they skip the meta-object compiler's
    # scan and its (empty) extra unit.
    set(needs_moc OFF)
    foreach(source IN LISTS T_SOURCES)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE path)
        file(READ ${path} text)
        if(text MATCHES "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
            set(needs_moc ON)
        endif()
    endforeach()
    set_target_properties(${name} PROPERTIES AUTOMOC ${needs_moc})
    target_link_libraries(${name} PRIVATE zv_testsupport_${T_APP} ${T_LIBS} GTest::gtest GTest::gmock)
    if(TARGET zv_testpch)
        target_precompile_headers(${name} REUSE_FROM zv_testpch)
    endif()
    if(T_TSAN)
        set_property(GLOBAL APPEND PROPERTY ZV_TSAN_TESTS ${name})
        if(ZV_SANITIZE STREQUAL "thread")
            # Children started with vfork semantics (QProcess) must not reset
            # the sanitizer's state of the parent (see the file).
            target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/tsanvfork.cpp)
            target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
        endif()
    elseif(ZV_SANITIZE STREQUAL "thread")
        # The thread-sanitizer run holds only the tests that exercise threads:
        # the others exist as targets (callers may add to them) but are
        # neither built by default nor registered.
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
        return()
    endif()
    # A test's bound; a program run as one test has all of its tests in it.
    set(timeout 300)
    if(T_ONE_PROCESS)
        set(timeout 1200)
    endif()
    set(props LABELS ${T_LABEL} TIMEOUT ${timeout})
    if(T_BUS)
        find_program(ZV_DBUS_RUN_SESSION dbus-run-session REQUIRED)
        # The test runner starts the program (its test listing too) through
        # this command.
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ZV_DBUS_RUN_SESSION};--")
    endif()
    if(T_LOCK)
        list(APPEND props RESOURCE_LOCK ${T_LOCK})
    endif()
    # The end-to-end tests hold the GUI thread to a bound on its gaps: they
    # run alone, so the test command may run the other tests (mostly waiting
    # on timers, other processes and sockets) more at once than there are
    # cores.
    if(T_LABEL STREQUAL "e2e")
        list(APPEND props RUN_SERIAL ON)
    endif()
    if(T_ONE_PROCESS)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ${props})
        return()
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${props})
endfunction()

# Adds the target tsan_tests that builds every test executable marked TSAN.
function(zv_finish_tests)
    get_property(tsan GLOBAL PROPERTY ZV_TSAN_TESTS)
    add_custom_target(tsan_tests)
    if(tsan)
        add_dependencies(tsan_tests ${tsan})
    endif()
endfunction()
