# The runtime is built with and without the debugger hooks. Most of its units
# read the same text either way; those are compiled once and shared by both
# variants. A unit is "hooked" when it tests TN_DEBUGGER_HOOKS itself or
# includes, through runtime headers, a header that does. Runtime headers are
# included by quoted paths relative to the runtime folder.
#
#   tarnic_hooked_units(<runtime folder> <out variable>)
# sets <out variable> to the hooked files, relative to the runtime folder.
#
# Run as a script (cmake -DRUNTIME=<folder> -DEXPECTED=<file> -P this file),
# it checks that the list a tree was configured with is still right.
cmake_policy(VERSION 3.20)
function(tarnic_hooked_units root out)
    file(GLOB_RECURSE files RELATIVE ${root} ${root}/*.cpp ${root}/*.hpp)
    set(hooked "")
    foreach(file IN LISTS files)
        file(STRINGS ${root}/${file} lines REGEX "TN_DEBUGGER_HOOKS|#[ \t]*include[ \t]*\"")
        set(includes_${file} "")
        foreach(line IN LISTS lines)
            if(line MATCHES "TN_DEBUGGER_HOOKS")
                if(NOT file IN_LIST hooked)
                    list(APPEND hooked ${file})
                endif()
            elseif(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
                list(APPEND includes_${file} ${CMAKE_MATCH_1})
            endif()
        endforeach()
    endforeach()
    # Spread the mark to every includer until nothing changes.
    set(changed TRUE)
    while(changed)
        set(changed FALSE)
        foreach(file IN LISTS files)
            if(file IN_LIST hooked)
                continue()
            endif()
            foreach(include IN LISTS includes_${file})
                if(include IN_LIST hooked)
                    list(APPEND hooked ${file})
                    set(changed TRUE)
                    break()
                endif()
            endforeach()
        endforeach()
    endwhile()
    list(SORT hooked)
    set(${out} ${hooked} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND RUNTIME AND EXPECTED)
    tarnic_hooked_units(${RUNTIME} now)
    file(READ ${EXPECTED} configured)
    string(STRIP "${configured}" configured)
    if(NOT "${now}" STREQUAL "${configured}")
        message(FATAL_ERROR "The runtime units that see the debugger hooks changed "
            "since the tree was configured; run cmake again.\n"
            "configured: ${configured}\nnow: ${now}")
    endif()
endif()
