// A plug-in for the loader's tests: a factory and property functions over a small object.
#include "platform/ado/Ado.h"
#include "platform/mfc/String.h"

namespace {

struct Sample {
    LONG number;
    int count;
    DWORD mask;
    BOOL flag;
    double rate;
    SYSTEMTIME when;
};

// Texts the plug-in owns and hands out by address.
CString g_text;
// The connection the host handed over, kept as a plug-in keeps it.
_ConnectionPtr g_connection;

Sample* Of(void* object) { return static_cast<Sample*>(object); }

} // namespace

extern "C" {

__attribute__((visibility("default"))) void* CreateSample() { return new Sample{}; }
__attribute__((visibility("default"))) void* CreateNothing() { return nullptr; }

__attribute__((visibility("default"))) void SetNumber(void* o, LONG v) { Of(o)->number = v; }
__attribute__((visibility("default"))) LONG_PTR GetNumber(void* o) { return Of(o)->number; }
__attribute__((visibility("default"))) void SetCount(void* o, int v) { Of(o)->count = v; }
__attribute__((visibility("default"))) LONG_PTR GetCount(void* o) { return Of(o)->count; }
__attribute__((visibility("default"))) void SetMask(void* o, DWORD v) { Of(o)->mask = v; }
__attribute__((visibility("default"))) LONG_PTR GetMask(void* o) { return static_cast<LONG_PTR>(Of(o)->mask); }
__attribute__((visibility("default"))) void SetFlag(void* o, BOOL v) { Of(o)->flag = v; }
__attribute__((visibility("default"))) LONG_PTR GetFlag(void* o) { return Of(o)->flag; }
__attribute__((visibility("default"))) void SetRate(void* o, double v) { Of(o)->rate = v; }
// The rate in hundredths: a getter can only hand out whole numbers.
__attribute__((visibility("default"))) LONG_PTR GetRateCents(void* o) { return static_cast<LONG_PTR>(Of(o)->rate * 100); }
__attribute__((visibility("default"))) void SetText(void*, CString v) { g_text = v; }
__attribute__((visibility("default"))) LONG_PTR GetText(void*) { return reinterpret_cast<LONG_PTR>(&g_text); }
__attribute__((visibility("default"))) void SetWhen(void* o, SYSTEMTIME v) { Of(o)->when = v; }
__attribute__((visibility("default"))) LONG_PTR GetWhen(void* o) { return reinterpret_cast<LONG_PTR>(&Of(o)->when); }
__attribute__((visibility("default"))) void SetConnection(void*, _ConnectionPtr c) { g_connection = c; }
__attribute__((visibility("default"))) LONG_PTR GetConnectionUses(void*) { return g_connection.UseCount(); }
__attribute__((visibility("default"))) void DropConnection(void*, LONG) { g_connection = nullptr; }
__attribute__((visibility("default"))) LONG_PTR GetSeven(void*) { return 7; }
__attribute__((visibility("default"))) LONG_PTR GetNull(void*) { return 0; }
// The object's own address: a pointer-sized result that does not fit in 32 bits.
__attribute__((visibility("default"))) LONG_PTR GetSelf(void* o) { return reinterpret_cast<LONG_PTR>(o); }

}
