# Product code builds without warnings: with QEL_WERROR a warning in a product target is an
# error. CI turns it on (the Makefile's WERROR, on when CI is set); the tests, the benchmarks and
# the fuzz targets keep their warnings as warnings (docs/development.md lists them).
option(QEL_WERROR "Make warnings errors in the product's own targets" OFF)

# A product target compiles no source of a tests/ folder, of bench/ or of fuzz/; the donors of
# the precompiled headers compile nothing of the product's.
function(_qel_product_target out target)
  set(${out} OFF PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(OBJECT_LIBRARY|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$"
     OR target MATCHES "^qel_pch_")
    return()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  if(dir MATCHES "^${CMAKE_SOURCE_DIR}/(bench|fuzz)(/|$)|/tests(/|$)")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(s IN LISTS sources)
    if(s MATCHES "(^|/)tests/")
      return()
    endif()
  endforeach()
  set(${out} ON PARENT_SCOPE)
endfunction()

function(_qel_werror target)
  _qel_product_target(product ${target})
  if(product)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(_qel_product_part target)
  _qel_product_target(product ${target})
  if(product)
    add_dependencies(qel_product ${target})
  endif()
endfunction()

# Gives the product's targets -Werror when QEL_WERROR is on, and makes the target qel_product,
# which builds every product target and nothing of the tests, the benchmarks or the fuzz
# targets. After every target exists.
function(qel_product_warnings_as_errors)
  if(QEL_WERROR)
    qel_each_target(${CMAKE_SOURCE_DIR} _qel_werror)
  endif()
  add_custom_target(qel_product)
  qel_each_target(${CMAKE_SOURCE_DIR} _qel_product_part)
endfunction()
