# Tests of the libraries' export tables: what callers link against is exported, internals are not.

# ndarray_export_test(<name> <target> [REQUIRE <regex>...] [FORBID <regex>...] [ONLY <regex>])
function(ndarray_export_test name target)
  cmake_parse_arguments(E "" "ONLY" "REQUIRE;FORBID" ${ARGN})
  list(JOIN E_REQUIRE "@@" require)
  list(JOIN E_FORBID "@@" forbid)
  set(only_arg "")
  if(E_ONLY)
    set(only_arg "-DONLY=${E_ONLY}")
  endif()
  if(WIN32)
    # The DLL's export table, demangled, under the same rules. The arguments are kept for the
    # tests that show the check fails on a changed table (cmake/windows/TableTests.cmake).
    set_property(GLOBAL PROPERTY NDARRAY_EXPORT_TEST_ARGS_${name}
      "-DREQUIRE=${require}" "-DFORBID=${forbid}" ${only_arg})
    add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${NDARRAY_OBJDUMP} -DCXXFILT=${NDARRAY_CXXFILT}
              -DLIBRARY=$<TARGET_FILE:${target}>
              "-DREQUIRE=${require}" "-DFORBID=${forbid}" ${only_arg}
              -P ${PROJECT_SOURCE_DIR}/cmake/windows/CheckPeTables.cmake)
  else()
    add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:${target}>
              "-DREQUIRE=${require}" "-DFORBID=${forbid}" ${only_arg}
              -P ${PROJECT_SOURCE_DIR}/cmake/CheckExports.cmake)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "unit;exports")
endfunction()

# The runtime exports its C entries and test controls (C names, no C++ signature) and nothing else.
ndarray_export_test(ipprt.Exports ipprt
  REQUIRE "^ippsMalloc_32f$" "^ippiMalloc_32fc_AC4$" "^ippsSet_64fc$" "^ippiCopy_16s_AC4R$"
          "^ippGetStatusString$" "^ipprtFailAllocations$"
  ONLY "^ipp[A-Za-z0-9_]*$")

# ndarray exports its classes (with their virtual tables and type information, so that an
# Exception can be caught by type in another module) and the memory facade; the header-only
# lookups and the runtime's C entries are not among its exports.
ndarray_export_test(ndarray.Exports ndarray
  REQUIRE "^Exception::Verify\\(bool, char const\\*, char const\\*, int, int\\)$"
          "^Exception::VerifyIPP\\(int, char const\\*, int\\)$"
          "^typeinfo for Exception$" "^vtable for Exception$"
          "^vtable for CRefCounter$" "^CRefCounter::GetReferenceNum\\(\\) const$"
          "^CVector2<int>::Resize\\(int\\)$" "^CSafeVector<int>::CSafeVector\\(int\\)$"
          "^ippsMalloc\\(float\\*, int\\)$" "^ippsMalloc\\(Ipp64fc\\*, int\\)$"
          "^ippiMalloc\\(unsigned char\\*, int, int, int&, eChannelsType\\)$"
          "^ippsCopy\\(short const\\*, short\\*, int\\)$" "^ippsSet\\(double\\*, double, int\\)$"
          "^ippiCopy\\(Ipp64sc const\\*, int, Ipp64sc\\*, int, IppiSize, eChannelsType\\)$"
          "^IppsFree\\(void\\*\\)$" "^IppiFree\\(void\\*\\)$"
          "^MemAllocType\\(void\\*&, IppDataType, unsigned int\\)$" "^ippiCopyType\\("
          "^vtable for VectorN$" "^vtable for ArrayN$" "^ArrayN::GetStrider\\(\\) const$"
          "^Strider::Strider\\(" "^Sub2Ind\\(" "^Ind2Sub\\(" "^NHoodSteps::GetFullStep\\("
          "^ReconSteps::ReconSteps\\("
  FORBID "^GetElementSize" "^GetMaskSize" "^GetConnectivity2d" "^GetLayoutPairCode"
         "^GetTypeMin" "^GetTypeMax" "^ipp[si][A-Z][A-Za-z]*_" "^ippGetStatusString$")

# blockpar exports its operation classes with their virtual tables; of ndarray it uses only the
# five-argument Exception::Verify and defines nothing of ndarray's.
ndarray_export_test(blockpar.Exports blockpar
  REQUIRE "^CTOperation::run\\(\\)$" "^CTOperation::AddTask\\(CBlockThread\\*\\)$"
          "^vtable for CTOperation$" "^vtable for CTOp$" "^vtable for CTOperation1d$"
          "^vtable for CTOperation2d$" "^CTOp::SetErrorCode\\(int\\)$"
          "^CTOperation2d::Run\\(\\)$" "^typeinfo for CBlockThread$"
  FORBID "^Exception::" "^typeinfo for Exception$")

# imageops exports its entry points, the templates for exactly the five element types, and none
# of its internals (the kernels, accumulators and block tasks stay hidden); it defines nothing of
# ndarray's or blockpar's.
set(_imageops_required
  "^imageops::ConnectivityMask\\(int, int\\)$" "^imageops::FoldDims\\(" "^imageops::SubscriptsToIndices\\("
  "^imageops::IndicesToSubscripts\\(" "^imageops::OneBasedValues::Read\\(int, int, ")
foreach(type "unsigned char" "unsigned short" "short" "float" "double")
  set(_a "ArrayNT<${type}>")
  set(_m "ArrayNT<unsigned char> const&")
  foreach(op Dilate Erode)
    list(APPEND _imageops_required
      "^void imageops::${op}<${type}>\\(${_a} const&, ${_m}, ${_a}&\\)$"
      "^void imageops::${op}<${type}>\\(${_a} const&, ${_m}, ${_a}&, ${type}\\)$")
  endforeach()
  list(APPEND _imageops_required
    "^void imageops::Reconstruct<${type}>\\(${_a} const&, ${_a} const&, ${_m}, ${_a}&\\)$")
endforeach()
ndarray_export_test(imageops.Exports imageops
  REQUIRE ${_imageops_required}
  FORBID "^(void )?imageops::\\(anonymous" "^(void )?imageops::\\{anonymous" "ReadOneBased"
         "^(void )?imageops::(Morphology|Apply|RunPass|Propagate)" "^Exception::" "^CTOp::"
         "^typeinfo for Exception$" "^vtable for (ArrayN|VectorN)$")

# The Octave adapter defines the large-array host functions and its own output maker (which the
# toolkit reaches by a weak reference), nothing else: a plain host name defined here would shadow
# Octave's own.
if(TARGET mxoctave)
  ndarray_export_test(mxoctave.Exports mxoctave
    REQUIRE "^mxGetNumberOfDimensions_730$" "^mxGetDimensions_730$" "^mxGetIr_730$"
            "^mxGetJc_730$" "^mxGetString_730$" "^mxCreateNumericArray_730$"
            "^mxCreateSparse_730$" "^mxCreateCellArray_730$" "^mxCreateStructArray_730$"
            "^mxGetCell_730$" "^mxSetCell_730$" "^mxGetFieldByNumber_730$"
            "^mxSetFieldByNumber_730$" "^mxoctave_CreateUninitArray$"
    ONLY "^(mx[A-Za-z]+_730|mxoctave_CreateUninitArray)$")
endif()

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows/TableTests.cmake)
endif()
