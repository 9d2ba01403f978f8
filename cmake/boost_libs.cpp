// The Windows build has no compiled Boost.JSON/Boost.URL packages: compile
// them here, once.
#include <boost/json/src.hpp>
#include <boost/url/src.hpp>
