# The module's generated resources: dialog templates compiled from
# resources/dialogs.txt and the artwork drawn by resources/make_images.py, made
# in the build tree and embedded by resources/module.cpp (.incbin). Included
# from the top-level CMakeLists after the module target exists.
find_program(TOLVANE_PYTHON python3 REQUIRED)

set(TOLVANE_GENERATED_DIR ${CMAKE_BINARY_DIR}/resources)
set(_src ${PROJECT_SOURCE_DIR}/resources)

set(_dialogs)
foreach(id 100 129 204)
  list(APPEND _dialogs ${TOLVANE_GENERATED_DIR}/dialog_${id}.bin)
endforeach()
add_custom_command(OUTPUT ${_dialogs}
  COMMAND ${TOLVANE_PYTHON} ${_src}/make_dialogs.py ${_src}/dialogs.txt ${TOLVANE_GENERATED_DIR}
  DEPENDS ${_src}/make_dialogs.py ${_src}/dialogs.txt
  COMMENT "Compiling the dialog templates")

set(_images ${TOLVANE_GENERATED_DIR}/icon_1.png ${TOLVANE_GENERATED_DIR}/icon_2.png
  ${TOLVANE_GENERATED_DIR}/icon_group.bin)
foreach(id RANGE 130 142)
  list(APPEND _images ${TOLVANE_GENERATED_DIR}/png_${id}.png)
endforeach()
add_custom_command(OUTPUT ${_images}
  COMMAND ${TOLVANE_PYTHON} ${_src}/make_images.py ${TOLVANE_GENERATED_DIR}
  DEPENDS ${_src}/make_images.py
  COMMENT "Drawing the images")

# The compiler does not track .incbin files, so the object depends on them here.
set_source_files_properties(${_src}/module.cpp PROPERTIES
  OBJECT_DEPENDS "${_dialogs};${_images}")
target_compile_definitions(${TOLVANE_MODULE} PRIVATE
  TOLVANE_GENERATED_DIR="${TOLVANE_GENERATED_DIR}")

# What other targets wait for (tests embed pieces of the generated files too).
add_custom_target(tolvane_generated_resources DEPENDS ${_dialogs} ${_images})
add_dependencies(${TOLVANE_MODULE} tolvane_generated_resources)
