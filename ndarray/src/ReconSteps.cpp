/*
 * Builds three step lists from a connectivity mask: the full list without zeros first, then its
 * positive and negative parts, so FullSteps must be filled before the other two calls.
 */
#include <ndarray/ReconSteps.h>

#include <ndarray/NHoodSteps.h>

ReconSteps::ReconSteps(int imageDims, const CVector2<int>& arraySteps,
                       const ArrayNT<unsigned char>& connectivity) {
  NHoodSteps::GetFullStep(imageDims, arraySteps, connectivity, FullSteps, true);
  NHoodSteps::GetLeadingStep(FullSteps, LeadingSteps, true);
  NHoodSteps::GetTralierStep(FullSteps, TrailingSteps, true);
}

ReconSteps& ReconSteps::operator=(const ReconSteps& other) {
  if (&other != this) {
    FullSteps = other.FullSteps;
    LeadingSteps = other.LeadingSteps;
    TrailingSteps = other.TrailingSteps;
  }
  return *this;
}
