# Where our own code lies in the files it is loaded from. The kernel maps a touched block of a file's code
# whole (about 64 KB with fault-around), so code that a start runs, spread over the whole text, keeps almost
# all of it resident. Each function gets its own section, and the app and its core are linked with the
# functions a start to the hub runs first, in the order they first run (cmake/startup-text.order, written by
# scripts/order-startup-text.sh). Names the file has and the build lacks are skipped by the linker, so a stale
# file costs memory, never correctness.
option(ARTIST_ORDER_TEXT "Link the app and its core with the start's functions together (needs lld)" ON)
# A traced build for scripts/order-startup-text.sh: every function of ours reports its first call.
option(ARTIST_TRACE_FIRST_CALLS "Instrument our code to record each function's first call" OFF)
set(ARTIST_TEXT_ORDER_FILE ${PROJECT_SOURCE_DIR}/cmake/startup-text.order CACHE FILEPATH
    "Functions in the order a start to the hub first runs them")

include(CheckLinkerFlag)
set(ARTIST_TEXT_ORDER_LINK_OPTIONS "")
if(ARTIST_ORDER_TEXT AND NOT ARTIST_TRACE_FIRST_CALLS)
    target_compile_options(artist_warnings INTERFACE -ffunction-sections)
    check_linker_flag(CXX "-fuse-ld=lld" ARTIST_HAVE_LLD)
    if(ARTIST_HAVE_LLD AND EXISTS ${ARTIST_TEXT_ORDER_FILE})
        # lld for every link of the project, so the tests run what the app is linked with.
        add_link_options(-fuse-ld=lld)
        set(ARTIST_TEXT_ORDER_LINK_OPTIONS -Wl,--symbol-ordering-file=${ARTIST_TEXT_ORDER_FILE}
            -Wl,--no-warn-symbol-ordering)
    else()
        message(STATUS "lld or ${ARTIST_TEXT_ORDER_FILE} not found: our code is linked in its usual order")
    endif()
endif()

# Links `target` with the start's order, when the build has one; relinks when the file changes.
function(artist_order_text target)
    if(ARTIST_TEXT_ORDER_LINK_OPTIONS)
        target_link_options(${target} PRIVATE ${ARTIST_TEXT_ORDER_LINK_OPTIONS})
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ARTIST_TEXT_ORDER_FILE})
    endif()
endfunction()

if(ARTIST_TRACE_FIRST_CALLS)
    add_library(artist_first_calls STATIC ${PROJECT_SOURCE_DIR}/tools/text-order/FirstCallRecorder.cpp)
    target_link_libraries(artist_first_calls PUBLIC ${CMAKE_DL_LIBS})
    target_compile_options(artist_warnings INTERFACE -finstrument-functions)
    target_link_libraries(artist_warnings INTERFACE artist_first_calls)
endif()
