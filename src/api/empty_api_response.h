#pragma once

#include <type_traits>

// EmptyAPIResponseRepresentable (Part 2.102): the mark of a reply type for which a 2xx reply
// without a body is a valid answer. A conforming type derives from this mark and is default
// constructible (its empty value); it must still decode from a body of one or more bytes.
//
//     struct EmptyResponse : EmptyAPIResponseRepresentable {
//         static EmptyResponse fromJson(const JsonReader &json) { json.object(); return {}; }
//     };
struct EmptyAPIResponseRepresentable
{
};

template<typename T>
inline constexpr bool isEmptyAPIResponseRepresentable = std::is_base_of_v<EmptyAPIResponseRepresentable, T>;
