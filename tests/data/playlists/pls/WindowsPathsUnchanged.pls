[playlist]
File1=C:\Music\A&amp;B.mp3
