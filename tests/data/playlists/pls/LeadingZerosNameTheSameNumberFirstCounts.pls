[playlist]
File01=x
File1=a
File2=b
