[playlist]
File1=a
