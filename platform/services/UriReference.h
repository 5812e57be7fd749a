// Resolving a URI reference (a redirect's Location, say) against the URI it was found at, by the
// strict algorithm of RFC 3986 section 5: merged paths, dot segments removed, references of a
// query or a fragment alone. Pure text work: nothing is fetched, checked or percent-encoded.
#pragma once

#include <string>
#include <string_view>

namespace services {

// The target URI of reference seen from base, which should be an absolute URI. A fragment of the
// reference is kept; the caller drops it before a request.
std::string ResolveUriReference(std::string_view base, std::string_view reference);

// uri without its fragment ("#..."), as a request sends it.
std::string WithoutFragment(std::string_view uri);

}  // namespace services
