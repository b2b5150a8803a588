# The program is built in floors, each a library of its own, and every arrow points down:
#   1. src/platform/*, src/export — small libraries that know nothing of this program;
#   2. src/core                   — what the program knows without a window (no Qt Widgets);
#   3. src/desktop, then the window folders (reference, shifts, auxwork, timesheets, reports,
#      maintenance) — one library each; a folder may use another's pickers and nothing else of it;
#   4. src/app                    — the desktop program.
#
# A library shows its headers under an include root of its own (build/include/<library>/), made of
# links to the folders (or single headers) it publishes. A file sees "core/Calendar.h" only when its
# library links core: a lower floor that includes a higher one fails to build with
# "No such file or directory", and the ctest probes layers.* (tests/CMakeLists.txt) check that it does.

# orbis_headers(TARGET PATH...): TARGET publishes src/PATH (a folder or a header) as "PATH".
function(orbis_headers target)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  foreach(path IN LISTS ARGN)
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${path})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${path} ${root}/${path} SYMBOLIC)
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# orbis_window_library(NAME SOURCE...): a folder of windows. Its windows' designs (.ui) become
# ui_<Window>.h headers that its own headers include, so their folder is published too.
function(orbis_window_library name)
  add_library(${name} STATIC ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOUIC ON AUTOMOC ON)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/include)
  orbis_headers(${name} ${name})
  target_link_libraries(${name} PUBLIC desktop)
endfunction()

# The libraries a target links, however deep.
function(orbis_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      list(APPEND todo ${aliased})
    endif()
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libs ${t} ${prop})
      if(libs)
        foreach(l IN LISTS libs)
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
          list(APPEND todo ${l})
        endforeach()
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# orbis_forbid_links(TARGET LIBRARY...): the build stops when TARGET links any of them, however deep.
function(orbis_forbid_links target)
  orbis_link_closure(${target} closure)
  foreach(bad IN LISTS ARGN)
    if(bad IN_LIST closure)
      message(FATAL_ERROR "${target} must not link ${bad}: it is a lower floor (cmake/Layers.cmake)")
    endif()
  endforeach()
endfunction()
