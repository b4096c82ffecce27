# The binary data built into the program (the standard VGA fonts and palette)
# as generated sources: tessary_embedded_data(VAR ROOT) appends them to VAR,
# ROOT being the project's top directory. The native build and the browser
# page's build (web/CMakeLists.txt) both use it.
function(tessary_embedded_data var root)
  set(sources ${${var}})
  foreach(item "vga-8x16.fnt:vgaFont8x16" "vga-8x8.fnt:vgaFont8x8" "vga-palette.pal:vgaPalette")
    string(REPLACE ":" ";" parts "${item}")
    list(GET parts 0 fileName)
    list(GET parts 1 symbol)
    set(out "${CMAKE_BINARY_DIR}/embedded/${symbol}.cpp")
    add_custom_command(OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -DINPUT=${root}/data/${fileName} -DOUTPUT=${out}
              -DSYMBOL=${symbol} -P ${root}/cmake/embed.cmake
      DEPENDS "${root}/data/${fileName}" "${root}/cmake/embed.cmake")
    list(APPEND sources "${out}")
  endforeach()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()
