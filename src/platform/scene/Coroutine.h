#pragma once
// The one place that picks the standard library's coroutine header: <coroutine>, or
// <experimental/coroutine> where the library is older (the browser build's).

#if __has_include(<coroutine>) && !defined(NIGHTFALL_EXPERIMENTAL_COROUTINES)
#include <coroutine>
namespace nf::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace nf::co
#else
#include <experimental/coroutine>
namespace nf::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace nf::co
#endif
