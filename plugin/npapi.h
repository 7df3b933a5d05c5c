/*
 * Declares the C types and function tables passed between browser and plug-in, laid out for the
 * x86-64 Linux ABI. The library fills NPPluginFuncs for the browser and calls back through the
 * browser's NPNetscapeFuncs. NPVariant carries a script value as a type tag plus a union, and
 * NPObject pairs a class pointer with a reference count. Slots the library never uses stay untyped
 * pointers, so that every later offset still lines up.
 */
#pragma once

// Our own declarations of the browser plug-in interface (NPAPI with the npruntime
// scripting extension), written from the published layouts for x86-64 Linux.
// The static_asserts at the end pin every size and offset the library relies on.
// Plain C++; shared by the library and the test browser.

#include <cstddef>
#include <cstdint>

extern "C" {

using NPBool = unsigned char;
using NPError = int16_t;
using NPReason = int16_t;
using NPMIMEType = char*;
using NPIdentifier = void*;
using NPUTF8 = char;

// The codes are sparse: 4 to 7 are not declared, so a value's number cannot be derived from its
// place in the list.
enum : NPError {
    NPERR_NO_ERROR = 0,
    NPERR_GENERIC_ERROR = 1,
    NPERR_INVALID_INSTANCE_ERROR = 2,
    NPERR_INVALID_FUNCTABLE_ERROR = 3,
    NPERR_INCOMPATIBLE_VERSION_ERROR = 8,
    NPERR_INVALID_PARAM = 9,
};

// Variables of NPP_GetValue / NP_GetValue.
enum NPPVariable : int32_t {
    // These values cross the interface as raw 32-bit integers and must match the browser's
    // numbering exactly; gaps such as 3 to 13 are simply not declared.
    NPPVpluginNameString = 1,
    NPPVpluginDescriptionString = 2,
    NPPVpluginNeedsXEmbed = 14,
    NPPVpluginScriptableNPObject = 15,
};

// Variables of NPN_GetValue / NPP_SetValue.
enum NPNVariable : int32_t {
    NPNVSupportsXEmbedBool = 14,
    NPNVWindowNPObject = 15,
};

struct NPP_t {
    void* pdata; // the plug-in's
    void* ndata; // the browser's
};
using NPP = NPP_t*;

// Four unsigned 16-bit edges, so 8 bytes with no padding.
struct NPRect {
    uint16_t top;
    uint16_t left;
    uint16_t bottom;
    uint16_t right;
};

enum NPWindowType : int32_t { NPWindowTypeWindow = 1, NPWindowTypeDrawable = 2 };

// Offsets 0 window, 8 x, 12 y, 16 width, 20 height, 24 clipRect, 32 ws_info and 40 type; four
// bytes of padding after type bring the size to 48.
struct NPWindow {
    void* window;
    int32_t x;
    int32_t y;
    uint32_t width;
    uint32_t height;
    NPRect clipRect;
    void* ws_info;
    NPWindowType type;
};

// Only passed through; the library never looks inside these.
struct NPStream;
struct NPSavedData;
struct NPPrint;

// The text is counted, not terminated, so a reader must stop after UTF8Length bytes; the 4-byte
// length is padded, giving 16 bytes in all.
struct NPString {
    const NPUTF8* UTF8Characters;
    uint32_t UTF8Length; // bytes, no terminating zero counted
};

enum NPVariantType : int32_t {
    NPVariantType_Void = 0,
    NPVariantType_Null = 1,
    NPVariantType_Bool = 2,
    NPVariantType_Int32 = 3,
    NPVariantType_Double = 4,
    NPVariantType_String = 5,
    NPVariantType_Object = 6,
};

struct NPObject;

// The 4-byte tag is followed by 4 bytes of padding, so the union starts at 8; its largest member,
// the 16-byte NPString, makes the total 24.
struct NPVariant {
    NPVariantType type;
    union {
        // A one-byte C++ bool; only the member the tag names is valid.
        bool boolValue;
        int32_t intValue;
        double doubleValue;
        NPString stringValue;
        NPObject* objectValue;
    } value;
};

struct NPClass;

// A class pointer and a 32-bit count padded to 16 bytes.
struct NPObject {
    NPClass* _class;
    uint32_t referenceCount;
};

using NPAllocateFunctionPtr = NPObject* (*)(NPP, NPClass*);
using NPDeallocateFunctionPtr = void (*)(NPObject*);
using NPInvalidateFunctionPtr = void (*)(NPObject*);
using NPHasMethodFunctionPtr = bool (*)(NPObject*, NPIdentifier);
using NPInvokeFunctionPtr = bool (*)(NPObject*, NPIdentifier, const NPVariant*, uint32_t,
                                     NPVariant*);
using NPInvokeDefaultFunctionPtr = bool (*)(NPObject*, const NPVariant*, uint32_t, NPVariant*);
using NPHasPropertyFunctionPtr = bool (*)(NPObject*, NPIdentifier);
using NPGetPropertyFunctionPtr = bool (*)(NPObject*, NPIdentifier, NPVariant*);
using NPSetPropertyFunctionPtr = bool (*)(NPObject*, NPIdentifier, const NPVariant*);
using NPRemovePropertyFunctionPtr = bool (*)(NPObject*, NPIdentifier);
using NPEnumerationFunctionPtr = bool (*)(NPObject*, NPIdentifier**, uint32_t*);
using NPConstructFunctionPtr = bool (*)(NPObject*, const NPVariant*, uint32_t, NPVariant*);

// structVersion says how many trailing entries exist: enumerate from 2, construct from 3. Padding
// after the 4-byte version puts allocate at 8, so removeProperty lands at 80 and construct at 96.
struct NPClass {
    uint32_t structVersion;
    NPAllocateFunctionPtr allocate;
    NPDeallocateFunctionPtr deallocate;
    NPInvalidateFunctionPtr invalidate;
    NPHasMethodFunctionPtr hasMethod;
    NPInvokeFunctionPtr invoke;
    NPInvokeDefaultFunctionPtr invokeDefault;
    NPHasPropertyFunctionPtr hasProperty;
    NPGetPropertyFunctionPtr getProperty;
    NPSetPropertyFunctionPtr setProperty;
    NPRemovePropertyFunctionPtr removeProperty;
    NPEnumerationFunctionPtr enumerate; // structVersion >= 2
    NPConstructFunctionPtr construct;   // structVersion >= 3
};

// The plug-in's function table, filled by the library.
struct NPPluginFuncs {
    // Two 16-bit fields and 4 bytes of padding put newp at 8; with this layout the table is 160
    // bytes.
    uint16_t size;
    uint16_t version;
    NPError (*newp)(NPMIMEType, NPP, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                    NPSavedData*);
    NPError (*destroy)(NPP, NPSavedData**);
    NPError (*setwindow)(NPP, NPWindow*);
    NPError (*newstream)(NPP, NPMIMEType, NPStream*, NPBool seekable, uint16_t* stype);
    NPError (*destroystream)(NPP, NPStream*, NPReason);
    void (*asfile)(NPP, NPStream*, const char* fname);
    int32_t (*writeready)(NPP, NPStream*);
    int32_t (*write)(NPP, NPStream*, int32_t offset, int32_t len, void* buffer);
    void (*print)(NPP, NPPrint*);
    int16_t (*event)(NPP, void*);
    void (*urlnotify)(NPP, const char* url, NPReason, void* notifyData);
    // Holding this slot keeps getvalue at 104 and setvalue at 112.
    void* javaClass; // the legacy class entry after the URL-notify entry
    NPError (*getvalue)(NPP, NPPVariable, void*);
    NPError (*setvalue)(NPP, NPNVariable, void*);
    void* gotfocus;
    void* lostfocus;
    void* urlredirectnotify;
    void* clearsitedata;
    void* getsiteswithdata;
};

// The browser's function table; slot k sits at byte 8 + 8k. Slots the library
// never calls are kept as untyped pointers.
struct NPNetscapeFuncs {
    // The table's byte length as the browser filled it; npbrowser.cpp reads a slot only when this
    // size covers it.
    uint16_t size;
    uint16_t version;
    void* geturl;        // 0
    void* posturl;       // 1
    void* requestread;   // 2
    void* newstream;     // 3
    void* write;         // 4
    void* destroystream; // 5
    void* status;        // 6
    void* uagent;        // 7
    // Slot 8, at 8 + 8 * 8 = 72.
    void* (*memalloc)(uint32_t);
    void (*memfree)(void*);
    void* memflush;      // 10
    void* reloadplugins; // 11
    void* getJavaEnv;    // 12
    void* getJavaPeer;   // 13
    void* geturlnotify;  // 14
    void* posturlnotify; // 15
    // Slot 16, at 136.
    NPError (*getvalue)(NPP, NPNVariable, void*);
    void* setvalue;         // 17
    void* invalidaterect;   // 18
    void* invalidateregion; // 19
    void* forceredraw;      // 20
    // Slot 21, at 176.
    NPIdentifier (*getstringidentifier)(const NPUTF8*);
    void (*getstringidentifiers)(const NPUTF8**, int32_t, NPIdentifier*);
    NPIdentifier (*getintidentifier)(int32_t);
    bool (*identifierisstring)(NPIdentifier);
    NPUTF8* (*utf8fromidentifier)(NPIdentifier);
    int32_t (*intfromidentifier)(NPIdentifier);
    // Slot 27, at 224.
    NPObject* (*createobject)(NPP, NPClass*);
    NPObject* (*retainobject)(NPObject*);
    void (*releaseobject)(NPObject*);
    bool (*invoke)(NPP, NPObject*, NPIdentifier, const NPVariant*, uint32_t, NPVariant*);
    bool (*invokeDefault)(NPP, NPObject*, const NPVariant*, uint32_t, NPVariant*);
    bool (*evaluate)(NPP, NPObject*, NPString*, NPVariant*);
    bool (*getproperty)(NPP, NPObject*, NPIdentifier, NPVariant*);
    bool (*setproperty)(NPP, NPObject*, NPIdentifier, const NPVariant*);
    bool (*removeproperty)(NPP, NPObject*, NPIdentifier);
    bool (*hasproperty)(NPP, NPObject*, NPIdentifier);
    bool (*hasmethod)(NPP, NPObject*, NPIdentifier);
    // Slot 38, at 312, with setexception after it at 320.
    void (*releasevariantvalue)(NPVariant*);
    void (*setexception)(NPObject*, const NPUTF8*);
    // The fifteen unused slots bring the size to 8 + 8 * 55 = 448 bytes.
    void* later[15]; // 40 .. 54
};

} // extern "C"

// Version numbers: (major << 8) | minor.
inline constexpr uint16_t kNPVersionMinorURLNotify = 9;

// The build fails if the target lays out any of these structures differently from the sizes and
// offsets the library depends on.
static_assert(sizeof(NPP_t) == 16);
static_assert(sizeof(NPRect) == 8);
static_assert(sizeof(NPWindow) == 48 && offsetof(NPWindow, clipRect) == 24 &&
              offsetof(NPWindow, ws_info) == 32 && offsetof(NPWindow, type) == 40);
static_assert(sizeof(NPString) == 16);
static_assert(sizeof(NPVariant) == 24 && offsetof(NPVariant, value) == 8);
static_assert(sizeof(NPObject) == 16);
static_assert(offsetof(NPClass, allocate) == 8 && offsetof(NPClass, removeProperty) == 80 &&
              offsetof(NPClass, construct) == 96);
static_assert(offsetof(NPPluginFuncs, newp) == 8 && offsetof(NPPluginFuncs, urlnotify) == 88 &&
              offsetof(NPPluginFuncs, javaClass) == 96 &&
              offsetof(NPPluginFuncs, getvalue) == 104 &&
              offsetof(NPPluginFuncs, setvalue) == 112 && sizeof(NPPluginFuncs) == 160);
// Each offset is written as 8 + 8 * k, so it can be checked against the slot numbers in the
// comments of the table.
static_assert(offsetof(NPNetscapeFuncs, memalloc) == 8 + 8 * 8 &&
              offsetof(NPNetscapeFuncs, getvalue) == 8 + 8 * 16 &&
              offsetof(NPNetscapeFuncs, getstringidentifier) == 8 + 8 * 21 &&
              offsetof(NPNetscapeFuncs, createobject) == 8 + 8 * 27 &&
              offsetof(NPNetscapeFuncs, releasevariantvalue) == 8 + 8 * 38 &&
              offsetof(NPNetscapeFuncs, setexception) == 8 + 8 * 39 &&
              sizeof(NPNetscapeFuncs) == 8 + 8 * 55);
