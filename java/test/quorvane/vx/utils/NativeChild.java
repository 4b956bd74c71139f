package quorvane.vx.utils;

import java.io.BufferedReader;
import java.io.InputStreamReader;

// A second JVM for the tests: loads the library named by its argument and
// runs one command per line from standard input, answering each on one
// line of standard output.
//   lock MODE            BloccoTastiera(MODE)  -> "answer <text>"
//   create KEY SIZE TEXT ShaMemCreate          -> "answer <text> <hid>"
//   read KEY SIZE        ShaMemRead            -> "answer <text>"
//   write KEY SIZE TEXT  ShaMemWrite           -> "answer <text>"
//   free ID              ShaMemFree            -> "answer <text>"
//   arch                                       -> "answer <os.arch>"
//   ping                                       -> "pong"
//   exit
public final class NativeChild {
    public static void main(String[] args) throws Exception {
        System.load(args[0]);
        tarnwick t = new tarnwick();
        BufferedReader in = new BufferedReader(new InputStreamReader(System.in, "UTF-8"));
        System.out.println("ready " + ProcessHandle.current().pid());
        System.out.flush();
        String line;
        while ((line = in.readLine()) != null) {
            String[] f = line.split(" ", 4);
            String out;
            switch (f[0]) {
                case "lock": out = "answer " + t.BloccoTastiera(Long.parseLong(f[1])); break;
                case "create":
                    out = "answer " + t.ShaMemCreate(f[1], Long.parseLong(f[2]), f[3]) + " " + tarnwick.hid;
                    break;
                case "read": out = "answer " + t.ShaMemRead(f[1], Long.parseLong(f[2])); break;
                case "write": out = "answer " + t.ShaMemWrite(f[1], Long.parseLong(f[2]), f[3]); break;
                case "free": out = "answer " + t.ShaMemFree(Long.parseLong(f[1])); break;
                case "arch": out = "answer " + System.getProperty("os.arch"); break;
                case "ping": out = "pong"; break;
                case "exit": return;
                default: out = "unknown " + line;
            }
            System.out.println(out);
            System.out.flush();
        }
    }
}
