package quorvane.vx.utils;

// The class whose natives the libraries implement, as the setup program
// declares it. Tests load the library themselves.
public class tarnwick {
    public static long dwMajorVersion, dwMinorVersion, dwBuildNumber, dwRevision;
    public static long dwPlatformId, wProductType;
    public static long IsHomeEdition, IsW2000Server, IsW2003Server;
    public static long FreeBytesAvailable, TotalNumberOfBytes, TotalNumberOfFreeBytes;
    public static long hid, hidtmp;
    public static int si;
    public String szCSDVersion, szWindowsEdition;

    public native void nativeMethod(String text);
    public native String Leggiregistry(int root, String key, String value);
    public native String Scriviregistry(int root, String key, String value, int type, String data);
    public native String GetUserName();
    public native String GetComputerName();
    public native String GetSystemDirectory();
    public native String GetWindowsDirectory();
    public native String IsLocked(String path);
    public native String FindWindow(String className, String title);
    public native String GetFileVersion(String path);
    public native String GetDiskFreeSpace(String path);
    public native String Rename(String from, String to);
    public native String GetWindowVersion();
    public native String DecodeWindowsEdition();
    public native String Is64Bit();
    public native String StartService(String name);
    public native String StopService(String name);
    public native String StatusService(String name);
    public native String ExistService(String name);
    public native String SetPasswordService(String name, String password);
    public native String GetPolicyUtente(String account, String right);
    public native String SetPolicyUtente(String account, String right, String action);
    public native String CreaShortcut(String a, String b, String c, String d, String e);
    public native String GetSpecialFolders(String name);
    public native String GetFolderStartMenu();
    public native String GetFolderDesktop();
    public native String InstallaFont(String file, String name);
    public native String TestaPassword(String domain, String user, String password);
    public native String GetUserInfo(String server, String user);
    public native String GetListAdministrators();
    public native String IsUserAMemberOfAdministrators(String user);
    public native String ShaMemCreate(String key, long size, String text);
    public native String ShaMemRead(String key, long size);
    public native String ShaMemWrite(String key, long size, String text);
    public native String ShaMemGetHandle(String key, long size);
    public native String ShaMemGet(long handle, String key, long size);
    public native String ShaMemSet(long handle, String key, long size, String text);
    public native String ShaMemFree(long handle);
    public native String BloccoTastiera(long mode);
    public native String CryptPwd(String text);
    public native String DeCryptPwd(String form);
}
