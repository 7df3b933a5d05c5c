#pragma once

// The scriptable object of a plug-in instance: an npruntime object record with
// one extra field, its owner (the TPlugin), and the class record whose
// callbacks answer the page's script from the owner's published members. A
// record without an owner (its instance is gone) answers false or does nothing.
// Errors of script calls become script exceptions (ReportScriptError).
// Plug-in thread only.

#include "plugin/npapi.h"

#include <string>

namespace zarvelo::plugin {

class TPlugin;

struct TScriptObject {
    NPObject header; // class pointer and reference count, managed by the browser
    TPlugin* owner;
};

// The one class record shared by every instance (structure version 1).
[[nodiscard]] NPClass* ScriptObjectClass();

// Logs "Exception: <message>" and hands the message (8-bit text, sent as
// UTF-8) to NPN_SetException on the owner's scriptable object. Returns false
// when the report itself failed.
bool ReportScriptError(TPlugin* owner, const std::string& message);

} // namespace zarvelo::plugin
