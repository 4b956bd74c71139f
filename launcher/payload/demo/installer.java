// The demo setup program: stands where the real Java setup program goes.
public class installer {
    public static void main(String[] args) {
        System.out.println(DemoSupport.greeting() + " " + System.getProperty("setup.loglevel", ""));
    }
}
