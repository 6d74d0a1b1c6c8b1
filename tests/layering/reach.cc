// Built once for each layer with a header it may or may not see: those that
// reach a layer above their own must fail to build.
#include REACHED
