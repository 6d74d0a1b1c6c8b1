// XML's references in a text taken from markup (an attribute's value).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vorlex {

// text with the five predefined entities (&amp; &lt; &gt; &quot; &apos;)
// and character references (&#1046; &#x416;) resolved; encode gives a
// character in the text's own set. Any other reference, and one that names
// no character XML allows, stays as it stands.
std::string ResolveReferences(std::string_view text,
                              const std::function<std::string(char32_t)>& encode);

}  // namespace vorlex
