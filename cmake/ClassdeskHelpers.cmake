# Shared build helpers: ccache, the precompiled headers and the test helper.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    # Precompiled headers need these sloppiness settings or ccache never hits.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
        ${CCACHE_PROGRAM})
endif()

# A faster linker where the machine has one: the core and some 240 programs
# link in a fraction of the time of the default one.
include(CheckLinkerFlag)
foreach(linker mold lld)
    check_linker_flag(CXX -fuse-ld=${linker} CLASSDESK_HAVE_LD_${linker})
    if(CLASSDESK_HAVE_LD_${linker})
        add_link_options(-fuse-ld=${linker})
        break()
    endif()
endforeach()

# Gives a target the Qt precompiled header built once by classdesk_pch.
function(classdesk_use_pch target)
    target_precompile_headers(${target} REUSE_FROM classdesk_pch)
endfunction()

# The same for test code: the header of classdesk_test_pch (tests/CMakeLists.txt)
# also holds QtTest. A header precompiled without optimisation is refused by
# code compiled with it (and the other way round), so without optimisation
# every user of the header goes without; with it, one header of the build's
# level serves them all.
function(classdesk_use_test_pch target)
    target_precompile_headers(${target} REUSE_FROM classdesk_test_pch)
    if(CLASSDESK_TEST_OPT_LEVEL STREQUAL "0")
        classdesk_test_code_options(${target})
    endif()
endfunction()

# A test's own code runs once and mostly waits on what it drives, and its
# QtTest macros are costly to optimise: -O1 compiles it in two thirds of the
# time of -O2, -O0 in a fifth less again (CLASSDESK_TEST_OPT_LEVEL). The code
# under test keeps the build's level. The C library's fortified calls want
# optimisation, and are left out without it.
function(classdesk_test_code_options target)
    if(CMAKE_BUILD_TYPE STREQUAL "Debug")
        return()
    endif()
    target_compile_options(${target} PRIVATE -O${CLASSDESK_TEST_OPT_LEVEL})
    if(CLASSDESK_TEST_OPT_LEVEL STREQUAL "0")
        target_compile_options(${target} PRIVATE -U_FORTIFY_SOURCE)
    endif()
endfunction()

# Installs programs into the installed tree's bin/ and libraries into its lib/,
# as the build lays them out under out/.
function(classdesk_install)
    install(TARGETS ${ARGN}
        RUNTIME DESTINATION ${CLASSDESK_INSTALL_DIR}/bin
        LIBRARY DESTINATION ${CLASSDESK_INSTALL_DIR}/lib)
endfunction()

# The labels of a test, from what its own sources include: "broker" for tests
# that start the broker or the programs that speak to it, "browser" for tests
# that load pages in the web kit, "e2e" for tests that start built programs,
# "gui" for tests on a display of their own (XVFB), and "unit" for the rest.
# Read from the sources so that a new test is labelled without anyone
# remembering to; the patterns name the fixtures that start those parts.
function(classdesk_test_labels out_var xvfb)
    set(labels)
    foreach(source IN LISTS ARGN)
        get_filename_component(path ${source} ABSOLUTE)
        if(NOT EXISTS ${path})
            continue() # made by the build (resources compiled to C++)
        endif()
        file(STRINGS ${path} lines REGEX "^#include|QWebEngine|CLASSDESK_PROGRAM|ClassServerRun|ProgramRun")
        if(lines MATCHES "mosquittobroker\\.h|brokerclassroom\\.h|channelpeer\\.h|classserverrun\\.h|mediaroom\\.h")
            list(APPEND labels broker)
        endif()
        if(lines MATCHES "webpagesupport\\.h|webpane|QWebEngine|cef-web-adapter|cef_?web")
            list(APPEND labels browser)
        endif()
        if(lines MATCHES "CLASSDESK_PROGRAM|programrun\\.h|classserverrun\\.h|ClassServerRun|ProgramRun")
            list(APPEND labels e2e)
        endif()
    endforeach()
    if(xvfb)
        list(APPEND labels gui)
    endif()
    list(REMOVE_DUPLICATES labels)
    if(NOT labels)
        set(labels unit)
    endif()
    set(${out_var} ${labels} PARENT_SCOPE)
endfunction()

# The "classes" places that classdesk_add_test's CLASS tests take (CTest's
# resource allocation): one to a core, so that a plain ctest in the build runs
# no more classes at once than the machine has cores, and every other slot of
# its -j runs the one-slot tests beside them. scripts/test.sh hands ctest a
# file of its own, counted from the cores the run may use (a run pinned to two
# cores has two places). Called where testing is enabled: CTest reads the file's
# name from the top test folder.
macro(classdesk_class_places)
    cmake_host_system_information(RESULT class_places QUERY NUMBER_OF_LOGICAL_CORES)
    set(CTEST_RESOURCE_SPEC_FILE ${CMAKE_BINARY_DIR}/classplaces.json)
    file(CONFIGURE OUTPUT ${CTEST_RESOURCE_SPEC_FILE} CONTENT
        "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"classes\": [{\"id\": \"0\", \"slots\": ${class_places}}]}]}\n")
endmacro()

# classdesk_add_test(NAME tst_x SOURCES a.cpp [LIBS ...] [ENV VAR=VALUE ...] [XVFB] [DBUS]
#                    [CLASS] [TIMEOUT s] [COST n] [LABELS ...])
# Each test gets its own output folder (bin/ beside Resources/), and each run of
# it a fresh folder beneath that, holding the run's home and temporary folder
# (which also holds its local sockets): classdesk_testrun (tests/support/
# testrun.cpp) makes it, and ends whatever the run left running. So fixtures
# written there never race under ctest -j nor between two runs at once, and
# never depend on the machine's shared temporary folder. DBUS runs it on a private session bus of its own. COST is
# about how many seconds the test runs: CTest starts the costly ones first, so
# that on a fresh tree (no timings of an earlier run yet) the longest tests do
# not start last and leave the run waiting on them. CLASS marks a test that runs
# a whole class (several clients in real time, their class server): it keeps
# about a core busy, and on a small machine more classes than cores at once
# starve each other past their bounds, so each takes one of the build's
# "classes" places (CTest resource groups, classdesk_class_places) besides its
# -j slot. LABELS adds to the labels found from the sources
# (classdesk_test_labels).
function(classdesk_add_test)
    cmake_parse_arguments(T "XVFB;DBUS;CLASS" "NAME;TIMEOUT;COST" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    set(root ${CMAKE_BINARY_DIR}/testout/${T_NAME})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE classdesk_core classdesk_testsupport Qt5::Test ${T_LIBS})
    # QTest::qExec(QObject *, int, char **) is tests/support/testexec.cpp's:
    # it stops the threads that log on their own before QtTest's log ends.
    target_link_options(${T_NAME} PRIVATE LINKER:--wrap=_ZN5QTest5qExecEP7QObjectiPPc)
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${root}/bin)
    add_dependencies(${T_NAME} classdesk_testrun)
    classdesk_use_test_pch(${T_NAME})
    classdesk_test_code_options(${T_NAME})
    # A test includes the moc output of its own source; the collection file
    # AUTOMOC makes beside it holds little or nothing, and would otherwise
    # pay for loading the precompiled header in each of some 240 programs.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_autogen/mocs_compilation.cpp
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    # No test's moc input asks what the compiler defines (none tests for
    # the system, the compiler or the language's version), and asking the
    # compiler for it cost each of some 500 tests a third of its moc step.
    set_target_properties(${T_NAME} PROPERTIES AUTOMOC_COMPILER_PREDEFINES OFF)
    # Nor does its moc need the include paths: cmake/testmoc.sh.in.
    if(CLASSDESK_TEST_MOC)
        set_target_properties(${T_NAME} PROPERTIES AUTOMOC_EXECUTABLE ${CLASSDESK_TEST_MOC})
    endif()
    set(command $<TARGET_FILE:${T_NAME}>)
    if(T_DBUS)
        list(PREPEND command dbus-run-session --)
    endif()
    if(T_XVFB)
        # xvfb-run -a takes the first display number without a lock file:
        # two tests started at the same moment can pick the same one, and the
        # second then talks to the first's server without its key. Each test
        # starts its search at a number of its own, far enough from the next
        # test's that a few taken numbers between them do not reach it.
        get_property(xvfb_tests GLOBAL PROPERTY CLASSDESK_XVFB_TESTS)
        if(NOT xvfb_tests)
            set(xvfb_tests 0)
        endif()
        math(EXPR display "1000 + 20 * ${xvfb_tests}")
        math(EXPR xvfb_tests "${xvfb_tests} + 1")
        set_property(GLOBAL PROPERTY CLASSDESK_XVFB_TESTS ${xvfb_tests})
        # A library the sanitizer runs preload is for the test alone: the
        # display's helper programs crash with it.
        list(PREPEND command sh -c
            "exec env -u LD_PRELOAD xvfb-run -a -n ${display} -s '-screen 0 1920x1080x24' env LD_PRELOAD=\"$LD_PRELOAD\" \"$@\""
            xvfb)
        set(platform QT_QPA_PLATFORM=xcb)
    else()
        set(platform QT_QPA_PLATFORM=offscreen)
    endif()
    add_test(NAME ${T_NAME} COMMAND $<TARGET_FILE:classdesk_testrun> ${root} ${command})
    if(NOT T_TIMEOUT)
        # A bound for a hung test, not a measure: on a two-core machine with
        # CI's load, tests of two minutes' work ran past 120 s.
        set(T_TIMEOUT 300)
    endif()
    # Sanitized builds (scripts/sanitize.sh) run several times slower.
    if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
        math(EXPR T_TIMEOUT "${T_TIMEOUT} * 5")
    endif()
    classdesk_test_labels(labels "${T_XVFB}" ${T_SOURCES})
    list(APPEND labels ${T_LABELS})
    if(NOT T_COST)
        # What tests of a kind take on a loaded 8-core machine, roughly: the
        # end-to-end runs longest, then the browser and display tests, then
        # those that start the broker.
        if("e2e" IN_LIST labels)
            set(T_COST 120)
        elseif("browser" IN_LIST labels OR "gui" IN_LIST labels)
            set(T_COST 60)
        elseif("broker" IN_LIST labels)
            set(T_COST 30)
        endif()
    endif()
    if(T_CLASS)
        # A class is ranked above every other test: the classes then start
        # one after another from the run's beginning, each as the one before
        # frees its place, and the one-slot tests fill the slots beside them,
        # instead of the long classes ending the run.
        if(NOT T_COST)
            set(T_COST 0)
        endif()
        math(EXPR T_COST "${T_COST} + 1000")
        set_tests_properties(${T_NAME} PROPERTIES RESOURCE_GROUPS classes:1)
    endif()
    if(T_COST)
        set_tests_properties(${T_NAME} PROPERTIES COST ${T_COST})
    endif()
    # The client's unconfigured collectors (reports, metrics) and some test
    # data name hosts that never resolve; Qt waits for a pending lookup when
    # the program ends, and a resolver reply lost on a busy machine held each
    # such test five seconds at its end (the resolver's time-out). One try of
    # one second answers the same "no such host".
    set(resolver "RES_OPTIONS=timeout:1 attempts:1")
    set_tests_properties(${T_NAME} PROPERTIES
        LABELS "${labels}"
        TIMEOUT ${T_TIMEOUT}
        WORKING_DIRECTORY ${root}
        ENVIRONMENT "${platform};${resolver};QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-background-networking;XDG_RUNTIME_DIR=;CLASSDESK_SOURCE_DIR=${CMAKE_SOURCE_DIR};${T_ENV}")
endfunction()
