[playlist]
File1=a
File2=a
