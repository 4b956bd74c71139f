// A Java library that the demo setup program finds beside setup.jar.
public class DemoSupport {
    public static String greeting() {
        return "demo setup program";
    }
}
