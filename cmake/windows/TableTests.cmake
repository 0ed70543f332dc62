# Windows: the import and export tables of the DLLs, read with objdump -p. Each check also runs on
# the same table with one name added and one name removed (CheckPeTables.cmake's INJECT_*/HIDE_*),
# and must then report exactly that difference.

# ndarray_pe_table_test(<name> <target> <check arguments>...)
function(ndarray_pe_table_test name target)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${NDARRAY_OBJDUMP} -DCXXFILT=${NDARRAY_CXXFILT}
            -DLIBRARY=$<TARGET_FILE:${target}> ${ARGN}
            -P ${PROJECT_SOURCE_DIR}/cmake/windows/CheckPeTables.cmake)
  set_tests_properties(${name} PROPERTIES LABELS "unit;exports")
endfunction()

# ndarray_pe_table_detects(<check> <target> ADDED <edit> <report> REMOVED <edit> <report>
#                          ARGS <check arguments>...): <check>.DetectsAdded and
# <check>.DetectsRemoved run the check with the table edited (-DINJECT_.../-DHIDE_...) and pass
# only when the check's output contains the expected report.
function(ndarray_pe_table_detects check target)
  cmake_parse_arguments(D "" "" "ADDED;REMOVED;ARGS" ${ARGN})
  list(GET D_ADDED 0 added_edit)
  list(GET D_ADDED 1 added_report)
  list(GET D_REMOVED 0 removed_edit)
  list(GET D_REMOVED 1 removed_report)
  ndarray_pe_table_test(${check}.DetectsAdded ${target} ${D_ARGS} "${added_edit}")
  set_tests_properties(${check}.DetectsAdded PROPERTIES PASS_REGULAR_EXPRESSION "${added_report}")
  ndarray_pe_table_test(${check}.DetectsRemoved ${target} ${D_ARGS} "${removed_edit}")
  set_tests_properties(${check}.DetectsRemoved PROPERTIES PASS_REGULAR_EXPRESSION "${removed_report}")
endfunction()

# The bridge exports exactly the 35 forwarding functions and the gateway, under their plain names.
include(${PROJECT_SOURCE_DIR}/mxbridge/test/BridgeExports.cmake)
list(JOIN MXBRIDGE_EXPORTS "@@" _exports)
ndarray_pe_table_test(mxbridge.Exports mxbridge "-DEXPORTS=${_exports}")
ndarray_pe_table_detects(mxbridge.Exports mxbridge
  ADDED "-DINJECT_EXPORT=_mx2nd_GetData" "unexpected export: _mx2nd_GetData"
  REMOVED "-DHIDE_EXPORT=^mexFunction$" "missing export: mexFunction"
  ARGS "-DEXPORTS=${_exports}")

# The bridge binds to the host's DLLs by their names, libmx.dll and libmex.dll, and imports exactly
# the host entries it calls: the large-array (_730) entry wherever sizes or indices cross. It
# imports nothing from our other DLLs.
set(_host_entries
  "libmx.dll|mxDestroyArray" "libmx.dll|mxDuplicateArray" "libmx.dll|mxGetClassID"
  "libmx.dll|mxIsSparse" "libmx.dll|mxIsStruct" "libmx.dll|mxIsCell" "libmx.dll|mxIsNumeric"
  "libmx.dll|mxIsEmpty" "libmx.dll|mxIsComplex" "libmx.dll|mxIsLogical" "libmx.dll|mxIsChar"
  "libmx.dll|mxGetM" "libmx.dll|mxGetN" "libmx.dll|mxGetNumberOfDimensions_730"
  "libmx.dll|mxGetDimensions_730" "libmx.dll|mxGetPr" "libmx.dll|mxGetPi"
  "libmx.dll|mxGetIr_730" "libmx.dll|mxGetJc_730" "libmx.dll|mxGetString_730"
  "libmx.dll|mxCreateString" "libmx.dll|mxCreateNumericArray_730" "libmx.dll|mxCreateSparse_730"
  "libmx.dll|mxCreateCellArray_730" "libmx.dll|mxCreateStructArray_730"
  "libmx.dll|mxGetCell_730" "libmx.dll|mxSetCell_730" "libmx.dll|mxGetNumberOfFields"
  "libmx.dll|mxGetFieldNameByNumber" "libmx.dll|mxGetFieldByNumber_730"
  "libmx.dll|mxSetFieldByNumber_730"
  "libmex.dll|mexCallMATLAB" "libmex.dll|mexWarnMsgTxt" "libmex.dll|mexErrMsgTxt")
list(JOIN _host_entries "@@" _imports)
set(_bridge_import_args "-DIMPORTS=${_imports}"
  "-DEXACT_FROM=libmx.dll@@libmex.dll@@ndarray.dll@@blockpar.dll@@ipprt.dll")
ndarray_pe_table_test(mxbridge.Imports mxbridge ${_bridge_import_args})
ndarray_pe_table_detects(mxbridge.Imports mxbridge
  ADDED "-DINJECT_IMPORT=libmx.dll|mxGetDimensions" "unexpected import from libmx.dll: mxGetDimensions\n"
  REMOVED "-DHIDE_IMPORT=^libmex.dll\\|mexErrMsgTxt$" "missing import from libmex.dll: mexErrMsgTxt"
  ARGS ${_bridge_import_args})

# blockpar imports exactly one function from ndarray.dll, the five-argument Exception::Verify, and
# no data: it neither throws nor catches Exception itself (Verify throws inside ndarray.dll and the
# exception unwinds through blockpar's frames by the C++ runtime's unwinder, which needs no type
# information of blockpar's), so neither typeinfo nor vtable of Exception is imported. Nothing comes
# from the runtime layer or the host.
set(_blockpar_import_args
  "-DIMPORTS=ndarray.dll|Exception::Verify(bool, char const*, char const*, int, int)"
  "-DEXACT_FROM=ndarray.dll@@ipprt.dll@@mxbridge.dll@@libmx.dll@@libmex.dll")
ndarray_pe_table_test(blockpar.Imports blockpar ${_blockpar_import_args})
ndarray_pe_table_detects(blockpar.Imports blockpar
  ADDED "-DINJECT_IMPORT=ndarray.dll|typeinfo for Exception"
        "unexpected import from ndarray.dll: typeinfo for Exception"
  REMOVED "-DHIDE_IMPORT=^ndarray.dll\\|" "missing import from ndarray.dll: Exception::Verify"
  ARGS ${_blockpar_import_args})

# imageops works on arrays alone: it imports nothing from the bridge or the host, and reaches the
# runtime layer only through ndarray.
set(_imageops_import_args "-DEXACT_FROM=mxbridge.dll@@libmx.dll@@libmex.dll@@ipprt.dll")
ndarray_pe_table_test(imageops.Imports imageops ${_imageops_import_args})
ndarray_pe_table_test(imageops.Imports.DetectsAdded imageops ${_imageops_import_args}
  "-DINJECT_IMPORT=mxbridge.dll|_mx2nd_GetPr")
set_tests_properties(imageops.Imports.DetectsAdded PROPERTIES
  PASS_REGULAR_EXPRESSION "unexpected import from mxbridge.dll: _mx2nd_GetPr")

# ndarray.Exports and ipprt.Exports (cmake/ExportTests.cmake) read the DLLs' tables too: ndarray
# exports its classes, the facade and Exception's type information but none of the runtime's
# entries; the runtime exports only C names.
get_property(_ndarray_args GLOBAL PROPERTY NDARRAY_EXPORT_TEST_ARGS_ndarray.Exports)
ndarray_pe_table_detects(ndarray.Exports ndarray
  ADDED "-DINJECT_EXPORT=ippsMalloc_8u" "must not be exported: ippsMalloc_8u"
  REMOVED "-DHIDE_EXPORT=^typeinfo for Exception$" "missing export: \\^typeinfo for Exception"
  ARGS ${_ndarray_args})
get_property(_ipprt_args GLOBAL PROPERTY NDARRAY_EXPORT_TEST_ARGS_ipprt.Exports)
ndarray_pe_table_detects(ipprt.Exports ipprt
  ADDED "-DINJECT_EXPORT=AlignedBlock::Allocate(unsigned long long)"
        "unexpected export: AlignedBlock::Allocate"
  REMOVED "-DHIDE_EXPORT=^ippGetStatusString$" "missing export: \\^ippGetStatusString"
  ARGS ${_ipprt_args})
get_property(_imageops_args GLOBAL PROPERTY NDARRAY_EXPORT_TEST_ARGS_imageops.Exports)
ndarray_pe_table_detects(imageops.Exports imageops
  ADDED "-DINJECT_EXPORT=imageops::(anonymous namespace)::ReadOneBased"
        "must not be exported: imageops::\\(anonymous namespace\\)::ReadOneBased"
  REMOVED "-DHIDE_EXPORT=^imageops::ConnectivityMask" "missing export: \\^imageops::ConnectivityMask"
  ARGS ${_imageops_args})
