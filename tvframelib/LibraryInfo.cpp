// The library's identity, readable by programs that load it.
extern "C" const char* TVFrameLibVersion()
{
    return "1.0";
}
