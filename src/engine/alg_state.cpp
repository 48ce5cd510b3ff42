#include "engine/alg_state.h"

namespace brv {

TAlgState State;

}  // namespace brv
